-- Edition of March 2023 (令和5年3月): 適用要領基準 "土木202303-01".
UPDATE TBL_FORMAT_CATEGORY SET DefaultValue = '土木202303-01' WHERE ItemID IN (1094, 1088);
