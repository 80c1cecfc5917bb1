-- The national estimation system's work tree ("国土交通省新土木工事積算体系.mdb" in
-- XML/Tree/Template): 工種 (level 1), 種別 (level 2) and 細別 (level 3), each under its parent's
-- FolderNo. The code selection of the photo's 工種, 種別 and 細別 reads it.
-- A first set of entries; see README.md.
CREATE TABLE TBL_PHOTO_MNG_TREE_CATEGORY (
  FolderNo       INTEGER NOT NULL PRIMARY KEY,
  LevelCode      INTEGER DEFAULT 0,
  ParentFolderNo INTEGER DEFAULT 0,
  ViewOder       INTEGER DEFAULT 0,
  Name           VARCHAR(255) DEFAULT '',
  Attribute      INTEGER DEFAULT 0
);
INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute) VALUES
 (1, 1, 0, 1, '道路土工', 0),
 (11, 2, 1, 1, '掘削工', 0),
 (111, 3, 11, 1, '掘削', 0),
 (12, 2, 1, 2, '路体盛土工', 0),
 (121, 3, 12, 1, '路体(築堤)盛土', 0),
 (13, 2, 1, 3, '路床盛土工', 0),
 (131, 3, 13, 1, '路床盛土', 0),
 (2, 1, 0, 2, '舗装工', 0),
 (21, 2, 2, 1, 'アスファルト舗装工', 0),
 (211, 3, 21, 1, '下層路盤', 0),
 (212, 3, 21, 2, '上層路盤', 0),
 (213, 3, 21, 3, '基層', 0),
 (214, 3, 21, 4, '表層', 0),
 (3, 1, 0, 3, '擁壁工', 0),
 (31, 2, 3, 1, '場所打擁壁工', 0),
 (311, 3, 31, 1, '場所打擁壁', 0),
 (4, 1, 0, 4, '排水構造物工', 0),
 (41, 2, 4, 1, '側溝工', 0),
 (411, 3, 41, 1, 'プレキャストU型側溝', 0),
 (42, 2, 4, 2, '管渠工', 0),
 (421, 3, 42, 1, '管渠', 0);
