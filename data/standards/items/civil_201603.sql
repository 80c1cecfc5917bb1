-- Edition of March 2016 (平成28年3月): 適用要領基準 "土木201603-01".
UPDATE TBL_FORMAT_CATEGORY SET DefaultValue = '土木201603-01' WHERE ItemID IN (1094, 1088);
