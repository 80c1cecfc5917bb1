#include "workinfostrings.h"

#include "stringtable.h"

void RegisterWorkInfoStrings()
{
    StringTable::add({
        {IDS_TAB_WORK_TITLE, "工事件名等Ⅰ"},
        {IDS_UNUSABLE_CHARS, "使用不可文字を使用しています。"},
        {IDS_TAB_WORK_DETAIL, "工事件名等Ⅱ"},
        {IDS_TAB_LOCATION_FACILITY, "場所情報・施設情報"},
        {IDS_TAB_RIVER_ROUTE, "水系路線名"},
        {IDS_TAB_ORDERER, "発注者・請負者"},
        {IDS_TAB_REMARKS, "備考"},
        {IDS_WORKTYPE_SELECT_TITLE, "工種-工法型式選択画面"},
        {IDS_ADDRESS_SELECT_TITLE, "住所選択画面"},
        {IDS_ORDERER_SELECT_TITLE, "発注者情報選択画面"},
        {IDS_WORKTYPE_SELECT_PROMPT, "基準を選択してください。"},
        {IDS_ADDRESS_SELECT_PROMPT, "基準を選択してください。"},
        {IDS_ORDERER_SELECT_PROMPT, "基準を選択してください。"},
        {IDS_TAB_LOCATION_RANGE, "場所情報・施設情報"},
        {IDS_FORBIDDEN_STRING, "禁則文字が使用されています。\n置換してもよろしいですか？"},
        {IDS_TOO_LONG, "入力可能文字数を超えています。"},
        {IDS_DATE_ORDER, "%sに、%sよりも後の日付が\n設定されています。"},
        {IDS_UNKNOWN_DATA, "不明なデータです。"},
        {IDS_TAB_LOCATION, "場所情報"},
        {IDS_TAB_FACILITY, "施設情報"},
        {IDS_OUT_OF_RANGE, "範囲外の値が設定されています。"},
        {IDS_CORINS_VERSION, "CORINSファイルの形式またはバージョンが対象外です。"},
    });
}
