-- Ordering bodies ("OrderFrom.mdb" in XML/Tree/Template), four levels: 大分類, 中分類, 小分類 and
-- the office; each level under its parent's FolderNo. The orderer code of the work information
-- is the level codes joined (1, 2, 2 and 3 characters): a row's parent code is the joined code
-- of its parent, so that the chooser writes the whole code (10101001 for 本局).
-- A first set of entries; see README.md (the codes are not yet checked against the published
-- tables).
CREATE TABLE TBL_ORDER_FROM_CODE (
  FolderNo             INTEGER NOT NULL PRIMARY KEY,
  LevelCode            INTEGER DEFAULT 0,
  ParentFolderNo       INTEGER DEFAULT 0,
  ViewOder             INTEGER DEFAULT 0,
  Name                 VARCHAR(255) DEFAULT '',
  Attribute            INTEGER DEFAULT 0,
  CorinsCode           VARCHAR(15) DEFAULT '',
  TecrisCode           VARCHAR(15) DEFAULT '',
  Corins2016Code       VARCHAR(15) DEFAULT '',
  CorinsParentCode     VARCHAR(15) DEFAULT '',
  TecrisParentCode     VARCHAR(15) DEFAULT '',
  Corins2016ParentCode VARCHAR(15) DEFAULT ''
);
INSERT INTO TBL_ORDER_FROM_CODE
 (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute,
  CorinsCode, TecrisCode, Corins2016Code, CorinsParentCode, TecrisParentCode, Corins2016ParentCode)
VALUES
 (1,  1, 0, 1, '国の機関',         0, '1',   '1',   '1',   '',   '',   ''),
 (2,  1, 0, 2, '都道府県',         0, '3',   '3',   '3',   '',   '',   ''),
 (3,  1, 0, 3, '市区町村',         0, '4',   '4',   '4',   '',   '',   ''),
 (11, 2, 1, 1, '国土交通省',       0, '01',  '01',  '01',  '1',  '1',  '1'),
 (12, 2, 1, 2, '農林水産省',       0, '02',  '02',  '02',  '1',  '1',  '1'),
 (111, 3, 11, 1, '地方整備局',     0, '01',  '01',  '01',  '101', '101', '101'),
 (112, 3, 11, 2, '北海道開発局',   0, '02',  '02',  '02',  '101', '101', '101'),
 (1111, 4, 111, 1, '本局',         0, '001', '001', '001', '10101', '10101', '10101');
