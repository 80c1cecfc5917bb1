-- Item database of a delivery standard ("<StandardName><IssueYear>.MDB").
-- Declared column types stand for the Jet types the readers expect:
--   INTEGER = Long (4), SMALLINT = Integer (3), TINYINT = Byte (2), VARCHAR(n) = Text (10).
-- Numeric columns default to 0 and texts to '' so that a row names only what it sets; the row
-- order (rowid) is the table order the readers walk.

CREATE TABLE TBL_FORMAT_CATEGORY (
  ItemID                     INTEGER      NOT NULL,
  ItemName                   VARCHAR(255) DEFAULT '',
  InformationCategory        SMALLINT     DEFAULT 0,   -- 0 work information, 1 photo information
  ConstructionInfoCategory   SMALLINT     DEFAULT 0,
  PhotoInfoCategory          SMALLINT     DEFAULT 0,   -- 1 photo item, 2 reference-drawing item, 0 not listed
  DBTableName                VARCHAR(255) DEFAULT '',
  DataType                   SMALLINT     DEFAULT 10,  -- Jet type: 1,2,3,4,7,8,10,12
  DefaultValue               VARCHAR(255) DEFAULT '',
  EnableChange               SMALLINT     DEFAULT 0,
  EnableInputCharKind        TINYINT      DEFAULT 0,   -- flags 0x01 0x02 0x04 0x08 0x10 0x20
  EnableInputCharCount       SMALLINT     DEFAULT 0,
  Necessary                  SMALLINT     DEFAULT 1,   -- 0 required, 1 optional, 11 required when it applies
  NecessaryCondCheckFunc     SMALLINT     DEFAULT 0,
  NecessaryCondEnableChar    VARCHAR(255) DEFAULT '',
  MultiInput                 SMALLINT     DEFAULT 0,
  Level                      SMALLINT     DEFAULT 0,
  SubIndex1Item              INTEGER      DEFAULT 0,
  SubIndex2Item              INTEGER      DEFAULT 0,
  SubIndex3Item              INTEGER      DEFAULT 0,
  SubIndex4Item              INTEGER      DEFAULT 0,
  SubIndex5Item              INTEGER      DEFAULT 0,
  SubIndex6Item              INTEGER      DEFAULT 0,
  SubIndex7Item              INTEGER      DEFAULT 0,
  SubIndex8Item              INTEGER      DEFAULT 0,
  SubIndex9Item              INTEGER      DEFAULT 0,
  DeliverCategoryLevel       INTEGER      DEFAULT 0,
  DeliverCategoryID          INTEGER      DEFAULT 0,
  DeliverCategoryName        VARCHAR(255) DEFAULT '',
  DeliverCategoryParentID    INTEGER      DEFAULT 0,
  DeliverCategoryExistChild  INTEGER      DEFAULT 0,
  DeliverCategoryMulti       INTEGER      DEFAULT 0,
  DeliverCategoryRepetCount  INTEGER      DEFAULT 0
);

CREATE TABLE TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE (
  EnableValue VARCHAR(255) DEFAULT ''
);
