-- Catalogue of the delivery standards ("StandardList.mdb" in XML/Tree/Template).
-- Declared column types stand for the Jet types: INTEGER = Long, SMALLINT = Integer,
-- VARCHAR(n) = Text.
--
-- A standard's folders are derived from its names: "XML/MakerFolder" (templates and DTDs) and
-- "XML/MakerDB" (item database, Check.ini) followed by
-- /<PublisherClassifiedName>/<PublisherName>/<StandardName>/<IssueYear>; its item database is
-- "<StandardName><IssueYear>.MDB" there.

CREATE TABLE TBL_STANDARD_ID_PUBLISHER_CLASSIFIED (
  PublisherClassifiedID   SMALLINT NOT NULL PRIMARY KEY,
  PublisherClassifiedName VARCHAR(255) DEFAULT ''
);

CREATE TABLE TBL_STANDARD_ID_PUBLISHER (
  PublisherID   INTEGER NOT NULL PRIMARY KEY,
  PublisherName VARCHAR(255) DEFAULT ''
);

CREATE TABLE TBL_STANDARD_ID_SELECT (
  StandardID              INTEGER NOT NULL PRIMARY KEY,
  StandardName            VARCHAR(255) DEFAULT '',
  IssueYear               VARCHAR(255) DEFAULT '',
  PublishClassifiedID     SMALLINT DEFAULT 0,
  PublisherID             INTEGER DEFAULT 0,
  Classified              SMALLINT DEFAULT 0,
  MakeFormat              SMALLINT DEFAULT 0,    -- 0 delivered with the program, else made by the user
  DateDataFormat          VARCHAR(255) DEFAULT '',  -- separator between year, month and day
  ConstructionInfoDispTab SMALLINT DEFAULT 0,    -- flags of the work-information pages
  ReferenceDataKind       SMALLINT DEFAULT 0,    -- code system of the code tables (0 CORINS)
  "Order"                 INTEGER DEFAULT 0
);

CREATE TABLE TBL_STANDARD_ID_DELIVER (
  StandardID                 INTEGER NOT NULL PRIMARY KEY,
  ConstructionXMLFileName    VARCHAR(255) DEFAULT '',
  ConstructionDTDFileName    VARCHAR(255) DEFAULT '',
  QuistalFileName            VARCHAR(255) DEFAULT '',   -- photo XML, in the subfolder PHOTO
  PhotoDTDFileName           VARCHAR(255) DEFAULT '',
  MainPicTopcChar            VARCHAR(255) DEFAULT '',
  MainPicEnableFileType      SMALLINT DEFAULT 0,        -- 1 JPG, 2 BMP, 4 TIF, 8 PNG, 16 SVG; -1 any
  PicFolderName              VARCHAR(255) DEFAULT '',
  ReferencePicTopcChar       VARCHAR(255) DEFAULT '',
  ReferencePicEnableFileType SMALLINT DEFAULT 0,
  ReferencePicFolderName     VARCHAR(255) DEFAULT ''
);

INSERT INTO TBL_STANDARD_ID_PUBLISHER_CLASSIFIED (PublisherClassifiedID, PublisherClassifiedName) VALUES
 (1, '国');

INSERT INTO TBL_STANDARD_ID_PUBLISHER (PublisherID, PublisherName) VALUES
 (1, '国土交通省');

-- ConstructionInfoDispTab 63: pages 工事件名等Ⅰ, 工事件名等Ⅱ, 場所情報・施設情報, 水系路線名,
-- 発注者・請負者, 備考.
INSERT INTO TBL_STANDARD_ID_SELECT
 (StandardID, StandardName, IssueYear, PublishClassifiedID, PublisherID, Classified, MakeFormat,
  DateDataFormat, ConstructionInfoDispTab, ReferenceDataKind, "Order")
VALUES
 (1, 'デジタル写真管理情報基準', '平成28年3月', 1, 1, 1, 0, '-', 63, 0, 1),
 (2, 'デジタル写真管理情報基準', '令和5年3月',  1, 1, 1, 0, '-', 63, 0, 2);

INSERT INTO TBL_STANDARD_ID_DELIVER
 (StandardID, ConstructionXMLFileName, ConstructionDTDFileName, QuistalFileName, PhotoDTDFileName,
  MainPicTopcChar, MainPicEnableFileType, PicFolderName,
  ReferencePicTopcChar, ReferencePicEnableFileType, ReferencePicFolderName)
VALUES
 (1, 'INDEX_C.XML', 'INDEX_C04.DTD', 'PHOTO.XML', 'PHOTO05.DTD', 'P', 1, 'PHOTO/PIC', 'D', 5, 'PHOTO/DRA'),
 (2, 'INDEX_C.XML', 'INDEX_C05.DTD', 'PHOTO.XML', 'PHOTO05.DTD', 'P', 1, 'PHOTO/PIC', 'D', 5, 'PHOTO/DRA');
