#pragma once
// The nine layout tables that the user layout library (database 0, "User/Layout2.pho") and the
// template library (database 3, "Template/Template.PHO") both hold, by component table number,
// and the units they are kept in.
//
// Lengths are stored in millimetres and shown in twips (56.7 twips a millimetre). Frames,
// literals, punch holes and the layout centre are measured from the page's upper-left corner,
// picture slots and text boxes from their frame's, row underlines from their text box's.
// Layout codes below 100 are templates (template library, read only), 100 and above are the
// users' own (user library).
#include <QString>
#include <array>

namespace layoutdb {

inline constexpr double kTwipsPerMm = 56.7;
inline constexpr int kFirstUserCode = 100;

// Component database numbers.
enum : int { UserDatabase = 0, TemplateDatabase = 3 };

// User table numbers; the template library holds the same table at number + kTemplateOffset.
enum Table : int {
    Groups = 0,
    Sizes = 1,
    Layouts = 2,
    Frames = 3,
    Punches = 4,
    Literals = 5,
    Texts = 6,
    Pictures = 7,
    Rows = 8,
};
inline constexpr int kTemplateOffset = 52;

// Tables the chooser's preview reads beside the nine (user / template numbers).
enum : int {
    UserHeaders = 35, TemplateHeaders = 61,
    UserFrameSheets = 39, TemplateFrameSheets = 65,
    UserFrameCells = 40, TemplateFrameCells = 66,
};

// The order in which the tables are opened and closed, and in which a failure message names
// them; the names are the tables' own.
struct TableName {
    int table;
    const char* name;
};
inline constexpr std::array<TableName, 9> kOpenOrder{{{Groups, "グループ"},
                                                      {Layouts, "レイアウト"},
                                                      {Sizes, "サイズ"},
                                                      {Frames, "フレーム"},
                                                      {Punches, "パンチ"},
                                                      {Pictures, "画像"},
                                                      {Texts, "テキスト"},
                                                      {Rows, "行"},
                                                      {Literals, "固定文字列"}}};

inline bool isTemplateCode(qint32 code) { return code < kFirstUserCode; }
// The table that holds the records of a layout code: the user table, or its template twin.
inline int tableFor(int userTable, qint32 code) { return isTemplateCode(code) ? userTable + kTemplateOffset : userTable; }

}  // namespace layoutdb
