-- Work fields ("ConstBranch.mdb" in XML/Tree/Template): the choices of 工事分野 in the
-- work-information page, in table order.
CREATE TABLE TBL_CONST_BRANCH (
  Code       INTEGER NOT NULL PRIMARY KEY,   -- Long
  BranchName VARCHAR(255) DEFAULT ''
);
INSERT INTO TBL_CONST_BRANCH (Code, BranchName) VALUES
 (1, '河川'), (2, '砂防'), (3, 'ダム'), (4, '海岸'), (5, '道路'), (6, '橋梁'), (7, 'トンネル'),
 (8, '港湾'), (9, '空港'), (10, '下水道'), (11, '公園'), (12, '上水道'), (13, '農業土木'),
 (14, '営繕'), (15, 'その他');
