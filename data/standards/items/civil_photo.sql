-- Item definitions of the national civil-works digital photo standard (photo XML "PHOTO.XML",
-- DTD "PHOTO05.DTD") with the work information of the construction index "INDEX_C.XML".
-- Shared by every edition; the edition files after this one set what differs.
--
-- Character kinds (EnableInputCharKind): 1 half-width digits, 5 digits and upper-case letters,
-- 7 half-width letters and digits, 15 full-width text with half-width letters and digits,
-- 32 date. EnableInputCharCount is the standard's maximum number of characters.
-- Necessary: 0 required, 1 optional (its element is removed when empty), 11 required when it
-- applies (the element stays, the necessary-item check does not count it).
-- Delivery tree: DeliverCategoryParentID is the parent element's item; a repeat group (id above
-- 100000) keys its own rows (SubIndex1Item = the group, key column "No_<group>") and its members
-- name the group as parent and carry it in SubIndex1Item.

-- Photo information --------------------------------------------------------------------------
INSERT INTO TBL_FORMAT_CATEGORY
 (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, PhotoInfoCategory, DBTableName,
  DataType, DefaultValue, EnableChange, EnableInputCharKind, EnableInputCharCount, Necessary,
  MultiInput, Level, SubIndex1Item,
  DeliverCategoryLevel, DeliverCategoryID, DeliverCategoryName, DeliverCategoryParentID,
  DeliverCategoryExistChild, DeliverCategoryMulti, DeliverCategoryRepetCount)
VALUES
 -- 基礎情報 (written once, with the first photo)
 (12500,  '基礎情報',           1,0,0, 'TBL_PHOTO_MAIN',        4, '',          0,  0,   0,  0, 0,0,0,      1, 12500,  '基礎情報',           0,     1,0,0),
 (1095,   '写真フォルダ名',     1,0,0, 'TBL_PHOTO_MAIN',       10, 'PHOTO/PIC', 0,  5,   9,  0, 0,0,0,      2, 1095,   '写真フォルダ名',     12500, 0,0,0),
 (1121,   '参考図フォルダ名',   1,0,0, 'TBL_PHOTO_MAIN',       10, 'PHOTO/DRA', 0,  5,   9, 11, 0,0,0,      2, 1121,   '参考図フォルダ名',   12500, 0,0,0),
 (1094,   '適用要領基準',       1,0,0, 'TBL_PHOTO_MAIN',       10, '',          0, 15,  30,  0, 0,0,0,      2, 1094,   '適用要領基準',       12500, 0,0,0),
 -- 写真情報, one element per delivered photo
 (12600,  '写真情報',           1,0,0, 'TBL_PHOTO_MAIN',        4, '',          0,  0,   0,  0, 0,0,0,      1, 12600,  '写真情報',           0,     1,1,0),
 (12610,  '写真ファイル情報',   1,0,0, 'TBL_PHOTO_MAIN',        4, '',          0,  0,   0,  0, 0,0,0,      2, 12610,  '写真ファイル情報',   12600, 1,0,0),
 (1124,   'シリアル番号',       1,0,0, 'TBL_PHOTO_MAIN',       10, '',          0,  1,   7,  0, 0,0,0,      3, 1124,   'シリアル番号',       12610, 0,0,0),
 (1125,   '写真ファイル名',     1,0,0, 'TBL_PHOTO_MAIN',       10, '',          0,  5,  12,  0, 0,0,0,      3, 1125,   '写真ファイル名',     12610, 0,0,0),
 (1017,   '写真ファイル日本語名',1,0,1,'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  1, 0,0,0,      3, 1017,   '写真ファイル日本語名',12610, 0,0,0),
 (1096,   'メディア番号',       1,0,0, 'TBL_PHOTO_MAIN',       10, '',          0,  1,   8,  0, 0,0,0,      3, 1096,   'メディア番号',       12610, 0,0,0),
 (12620,  '撮影工種区分',       1,0,0, 'TBL_PHOTO_MAIN',        4, '',          0,  0,   0,  0, 0,0,0,      2, 12620,  '撮影工種区分',       12600, 1,0,0),
 (19,     '写真-大分類',        1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  0, 0,0,0,      3, 19,     '写真-大分類',        12620, 0,0,0),
 (18,     '写真区分',           1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127, 11, 0,0,0,      3, 18,     '写真区分',           12620, 0,0,0),
 (1,      '工種',               1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127, 11, 0,0,0,      3, 1,      '工種',               12620, 0,0,0),
 (2,      '種別',               1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127, 11, 0,0,0,      3, 2,      '種別',               12620, 0,0,0),
 (3,      '細別',               1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127, 11, 0,0,0,      3, 3,      '細別',               12620, 0,0,0),
 (4,      '写真タイトル',       1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  0, 0,0,0,      3, 4,      '写真タイトル',       12620, 0,0,0),
 (250,    '工種区分予備',       1,0,1, 'TBL_PHOTO_KOUSYU_YOBI',10, '',          1, 15, 127,  1, 1,1,250,    3, 250,    '工種区分予備',       12620, 0,1,0),
 -- 付加情報: one element per reference drawing of the photo (repeat group 101136)
 (101136, '付加情報',           1,0,0, 'TBL_PHOTO_REFERENCE',   4, '',          0,  0,   0, 11, 1,1,101136, 2, 101136, '付加情報',           12600, 0,1,0),
 (1136,   '参考図ファイル',     1,0,0, 'TBL_PHOTO_REFERENCE',  10, '',          0, 15, 127,  1, 0,1,101136, 0, 0,      '',                   0,     0,0,0),
 (1127,   '参考図ファイル名',   1,0,0, 'TBL_PHOTO_REFERENCE',  10, '',          0,  5,  12, 11, 0,1,101136, 3, 1127,   '参考図ファイル名',   101136,0,0,0),
 (1141,   '参考図ファイル日本語名',1,0,2,'TBL_PHOTO_REFERENCE',10, '',          1, 15, 127,  1, 0,1,101136, 3, 1141,   '参考図ファイル日本語名',101136,0,0,0),
 (9,      '参考図タイトル',     1,0,2, 'TBL_PHOTO_REFERENCE',  10, '',          1, 15, 127, 11, 0,1,101136, 3, 9,      '参考図タイトル',     101136,0,0,0),
 (1140,   '付加情報予備',       1,0,2, 'TBL_PHOTO_REFERENCE',  10, '',          1, 15, 127,  1, 0,1,101136, 3, 1140,   '付加情報予備',       101136,0,1,0),
 (1137,   '参考図元ファイル名', 1,0,0, 'TBL_PHOTO_REFERENCE',  10, '',          0, 15, 127,  1, 0,1,101136, 0, 0,      '',                   0,     0,0,0),
 (1138,   '参考図元フォルダ',   1,0,0, 'TBL_PHOTO_REFERENCE',  10, '',          0, 15, 127,  1, 0,1,101136, 0, 0,      '',                   0,     0,0,0),
 (1139,   '参考図画素数',       1,0,0, 'TBL_PHOTO_REFERENCE',   4, '',          0,  1,  10,  1, 0,1,101136, 0, 0,      '',                   0,     0,0,0),
 -- 撮影情報 and the photo's single values
 (12630,  '撮影情報',           1,0,0, 'TBL_PHOTO_MAIN',        4, '',          0,  0,   0,  0, 0,0,0,      2, 12630,  '撮影情報',           12600, 1,0,0),
 (5,      '撮影箇所',           1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  1, 0,0,0,      3, 5,      '撮影箇所',           12630, 0,0,0),
 (6,      '撮影年月日',         1,0,1, 'TBL_PHOTO_MAIN',        8, '',          1, 32,  10,  0, 0,0,0,      3, 6,      '撮影年月日',         12630, 0,0,0),
 (1085,   '代表写真',           1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1,  1,   1,  0, 0,0,0,      2, 1085,   '代表写真',           12600, 0,0,0),
 (1412,   '提出頻度写真',       1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1,  1,   1,  0, 0,0,0,      2, 1412,   '提出頻度写真',       12600, 0,0,0),
 (7,      '施工管理値',         1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  1, 0,0,0,      2, 7,      '施工管理値',         12600, 0,0,0),
 (1042,   '請負者説明文',       1,0,1, 'TBL_PHOTO_MAIN',       10, '',          1, 15, 127,  1, 0,0,0,      2, 1042,   '請負者説明文',       12600, 0,0,0),
 -- kept with the photo, not delivered
 (1411,   '写真説明文',         1,0,0, 'TBL_PHOTO_EXPLANATION',12, '',          0, 15, 127,  1, 1,1,101411, 0, 0,      '',                   0,     0,0,0);

-- Work information -----------------------------------------------------------------------------
INSERT INTO TBL_FORMAT_CATEGORY
 (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, PhotoInfoCategory, DBTableName,
  DataType, DefaultValue, EnableChange, EnableInputCharKind, EnableInputCharCount, Necessary,
  MultiInput, Level, SubIndex1Item,
  DeliverCategoryLevel, DeliverCategoryID, DeliverCategoryName, DeliverCategoryParentID,
  DeliverCategoryExistChild, DeliverCategoryMulti, DeliverCategoryRepetCount)
VALUES
 -- 基礎情報
 (12100,  '基礎情報',           0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      1, 12100,  '基礎情報',           0,     1,0,0),
 (1086,   'メディア番号',       0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      0,  1,   8,  0, 0,0,0,      2, 1086,   'メディア番号',       12100, 0,0,0),
 (1087,   'メディア総枚数',     0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      0,  1,   8,  0, 0,0,0,      2, 1087,   'メディア総枚数',     12100, 0,0,0),
 (1088,   '適用要領基準',       0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      0, 15,  30,  0, 0,0,0,      2, 1088,   '適用要領基準',       12100, 0,0,0),
 (1089,   '写真フォルダ名',     0,1,0, 'TBL_CONSTRUCT_MAIN',   10, 'PHOTO', 0,  5,   5, 11, 0,0,0,      2, 1089,   '写真フォルダ名',     12100, 0,0,0),
 -- 工事件名等
 (12110,  '工事件名等',         0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      1, 12110,  '工事件名等',         0,     1,0,0),
 (1006,   '発注年度',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   4,  0, 0,0,0,      2, 1006,   '発注年度',           12110, 0,0,0),
 (1007,   '工事番号',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1007,   '工事番号',           12110, 0,0,0),
 (1009,   '工事名称',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1009,   '工事名称',           12110, 0,0,0),
 (1414,   '工事実績システム登録番号',0,1,0,'TBL_CONSTRUCT_MAIN',10,'',      1,  1,  10, 11, 0,0,0,      2, 1414,   '工事実績システム登録番号',12110,0,0,0),
 (1045,   '工事分野',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1045,   '工事分野',           12110, 0,0,0),
 (1046,   '工事業種',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1046,   '工事業種',           12110, 0,0,0),
 (101047, '工種-工法型式',      0,0,0, 'TBL_CONSTRUCT_KOUSYU',  4, '',      0,  0,   0,  0, 1,1,101047, 2, 101047, '工種-工法型式',      12110, 0,1,0),
 (1047,   '工種',               0,1,0, 'TBL_CONSTRUCT_KOUSYU', 10, '',      1, 15, 127,  0, 0,1,101047, 3, 1047,   '工種',               101047,0,0,0),
 (1048,   '工法型式',           0,1,0, 'TBL_CONSTRUCT_KOUSYU', 10, '',      1, 15, 127,  0, 0,1,101047, 3, 1048,   '工法型式',           101047,0,0,0),
 (101049, '住所情報',           0,0,0, 'TBL_CONSTRUCT_ADDRESS', 4, '',      0,  0,   0,  0, 1,1,101049, 2, 101049, '住所情報',           12110, 0,1,0),
 (1049,   '住所コード',         0,1,0, 'TBL_CONSTRUCT_ADDRESS',10, '',      1,  1,   5,  0, 0,1,101049, 3, 1049,   '住所コード',         101049,0,0,0),
 (1050,   '住所',               0,1,0, 'TBL_CONSTRUCT_ADDRESS',10, '',      1, 15, 127,  0, 0,1,101049, 3, 1050,   '住所',               101049,0,0,0),
 (1010,   '工期開始日',         0,1,0, 'TBL_CONSTRUCT_MAIN',    8, '',      1, 32,  10,  0, 0,0,0,      2, 1010,   '工期開始日',         12110, 0,0,0),
 (1011,   '工期終了日',         0,1,0, 'TBL_CONSTRUCT_MAIN',    8, '',      1, 32,  10,  0, 0,0,0,      2, 1011,   '工期終了日',         12110, 0,0,0),
 (1051,   '工事内容',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1051,   '工事内容',           12110, 0,0,0),
 -- 場所情報
 (12120,  '場所情報',           0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      1, 12120,  '場所情報',           0,     1,0,0),
 (1061,   '測地系',             0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '01',    1,  1,   2,  0, 0,0,0,      2, 1061,   '測地系',             12120, 0,0,0),
 (12125,  '境界座標情報',       0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      2, 12125,  '境界座標情報',       12120, 1,0,0),
 (1036,   '西側境界座標経度',   0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   7,  0, 0,0,0,      3, 1036,   '西側境界座標経度',   12125, 0,0,0),
 (1037,   '東側境界座標経度',   0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   7,  0, 0,0,0,      3, 1037,   '東側境界座標経度',   12125, 0,0,0),
 (1038,   '北側境界座標緯度',   0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   7,  0, 0,0,0,      3, 1038,   '北側境界座標緯度',   12125, 0,0,0),
 (1039,   '南側境界座標緯度',   0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   7,  0, 0,0,0,      3, 1039,   '南側境界座標緯度',   12125, 0,0,0),
 -- 発注者情報
 (12140,  '発注者情報',         0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      1, 12140,  '発注者情報',         0,     1,0,0),
 (1012,   '発注者-大分類',      0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1012,   '発注者-大分類',      12140, 0,0,0),
 (1013,   '発注者-中分類',      0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1013,   '発注者-中分類',      12140, 0,0,0),
 (1014,   '発注者-小分類',      0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1014,   '発注者-小分類',      12140, 0,0,0),
 (1015,   '発注者コード',       0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  1,   8,  0, 0,0,0,      2, 1015,   '発注者コード',       12140, 0,0,0),
 -- 受注者情報
 (12150,  '受注者情報',         0,0,0, 'TBL_CONSTRUCT_MAIN',    4, '',      0,  0,   0,  0, 0,0,0,      1, 12150,  '受注者情報',         0,     1,0,0),
 (1040,   '受注者名',           0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1, 15, 127,  0, 0,0,0,      2, 1040,   '受注者名',           12150, 0,0,0),
 (1041,   '受注者コード',       0,1,0, 'TBL_CONSTRUCT_MAIN',   10, '',      1,  7,  10, 11, 0,0,0,      2, 1041,   '受注者コード',       12150, 0,0,0);

-- Value lists of the photo standard (NecessaryCondEnableChar, comma-separated): the item
-- condition component reports any other value as invalid.
UPDATE TBL_FORMAT_CATEGORY SET NecessaryCondEnableChar = '工事,測量,調査,地質,広報,設計,その他' WHERE ItemID = 19;
UPDATE TBL_FORMAT_CATEGORY SET NecessaryCondEnableChar = '着手前及び完成写真,施工状況写真,安全管理写真,使用材料写真,品質管理写真,出来形管理写真,災害写真,事故写真,その他' WHERE ItemID = 18;
UPDATE TBL_FORMAT_CATEGORY SET NecessaryCondEnableChar = '0,1' WHERE ItemID IN (1085, 1412);

-- 写真区分 values for which 工種, 種別 and 細別 may be left out of the delivery ------------------
INSERT INTO TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE (EnableValue) VALUES
 ('着手前及び完成写真'),
 ('安全管理写真'),
 ('災害写真'),
 ('その他');
