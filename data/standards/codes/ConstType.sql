-- Work trades ("ConstType.mdb" in XML/Tree/Template): the 29 trades of the construction
-- business licence (建設業法 別表第一), numbered in the law's order. The work-information page
-- lists TypeName for 工事業種 in table order.
CREATE TABLE TBL_CONST_TYPE (
  Code     INTEGER NOT NULL PRIMARY KEY,   -- Long
  TypeName VARCHAR(255) DEFAULT ''
);
INSERT INTO TBL_CONST_TYPE (Code, TypeName) VALUES
 (1, '土木一式工事'), (2, '建築一式工事'), (3, '大工工事'), (4, '左官工事'),
 (5, 'とび・土工・コンクリート工事'), (6, '石工事'), (7, '屋根工事'), (8, '電気工事'),
 (9, '管工事'), (10, 'タイル・れんが・ブロック工事'), (11, '鋼構造物工事'), (12, '鉄筋工事'),
 (13, '舗装工事'), (14, 'しゅんせつ工事'), (15, '板金工事'), (16, 'ガラス工事'), (17, '塗装工事'),
 (18, '防水工事'), (19, '内装仕上工事'), (20, '機械器具設置工事'), (21, '熱絶縁工事'),
 (22, '電気通信工事'), (23, '造園工事'), (24, 'さく井工事'), (25, '建具工事'), (26, '水道施設工事'),
 (27, '消防施設工事'), (28, '清掃施設工事'), (29, '解体工事');
