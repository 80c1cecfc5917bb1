-- Work-type categories ("Category.mdb" in XML/Tree/Template) for the 工種-工法型式 selection:
-- level 1 the work type, level 2 its method or form under the parent's FolderNo. The codes of
-- level 2 are three digits (looked up as "%03ld").
-- A first set of entries; see README.md (the codes are not yet checked against the published
-- tables).
CREATE TABLE TBL_CATEGORY_CODE (
  FolderNo       INTEGER NOT NULL PRIMARY KEY,
  LevelCode      INTEGER DEFAULT 0,
  ParentFolderNo INTEGER DEFAULT 0,
  ViewOder       INTEGER DEFAULT 0,
  Name           VARCHAR(255) DEFAULT '',
  Attribute      INTEGER DEFAULT 0,
  CorinsCode     VARCHAR(15) DEFAULT '',
  TecrisCode     VARCHAR(15) DEFAULT ''
);
INSERT INTO TBL_CATEGORY_CODE
 (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute, CorinsCode, TecrisCode)
VALUES
 (1, 1, 0, 1, '河川・道路構造物工事', 0, '1', '1'),
 (2, 1, 0, 2, '道路改良工事',         0, '2', '2'),
 (3, 1, 0, 3, '舗装工事',             0, '3', '3'),
 (4, 1, 0, 4, '橋梁工事',             0, '4', '4'),
 (5, 1, 0, 5, '維持修繕工事',         0, '5', '5'),
 (101, 2, 1, 1, '函渠工',             0, '001', '001'),
 (102, 2, 1, 2, '擁壁工',             0, '002', '002'),
 (201, 2, 2, 1, '道路土工',           0, '001', '001'),
 (202, 2, 2, 2, '法面工',             0, '002', '002'),
 (301, 2, 3, 1, 'アスファルト舗装工', 0, '001', '001'),
 (302, 2, 3, 2, 'コンクリート舗装工', 0, '002', '002'),
 (401, 2, 4, 1, '鋼橋上部工',         0, '001', '001'),
 (402, 2, 4, 2, 'コンクリート橋上部工',0,'002', '002'),
 (403, 2, 4, 3, '橋梁下部工',         0, '003', '003'),
 (501, 2, 5, 1, '道路維持工',         0, '001', '001');
