#pragma once
// The electronic-blackboard record exchanged with the blackboard reader library
// ("XMP_ElectBoardReader.dll": "ReadElectBoardInfo" fills it, "ReleaseElectBoardInfo" gives back
// the two arrays it points to). Texts are zero-terminated code page 932 in fixed-size fields; a
// field means something only when its flag bit is set.
//
// The record of the 32-bit original held its two array pointers in 4-byte slots at fixed offsets
// (1296 and 1560). Here the pointers have their natural size and alignment, so the texts after
// them move by the padding: 1832 bytes on a 64-bit build. Library and program share this header.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kBoardMajorCategory = 1u << 0,  // 写真-大分類
    kBoardPhotoSection = 1u << 1,   // 写真区分
    kBoardWorkType = 1u << 2,       // 工種
    kBoardKind = 1u << 3,           // 種別
    kBoardSubKind = 1u << 4,        // 細別
    kBoardTitle = 1u << 5,          // 写真タイトル
    kBoardReserveShift = 6,         // bits 6-13: number of 工種区分予備 texts
    kBoardLocation = 1u << 14,      // 撮影箇所
    kBoardRepresentative = 1u << 15,
    kBoardFrequency = 1u << 16,
    kBoardMeasureShift = 17,        // bits 17-24: number of measurements
    kBoardContractorNote = 1u << 25,
};

enum {
    kMeasureItem = 1u << 0,      // 測定項目
    kMeasureSymbol = 1u << 1,    // 記号
    kMeasureDesign = 1u << 2,    // 設計値
    kMeasureActual = 1u << 3,    // 実測値
    kMeasureUnit = 1u << 4,      // 単位名称
};

typedef struct ElectBoardMeasurement {
    uint8_t flags;
    uint8_t reserved[3];
    char item[32];
    char symbol[32];
    char designValue[32];
    char measuredValue[32];
    char unitName[32];
} ElectBoardMeasurement;

typedef char ElectBoardReserveText[255];

typedef struct ElectBoardInfo {
    uint32_t flags;
    char majorCategory[17];  // at most 16 bytes of text
    char photoSection[255];
    char workType[255];
    char kind[255];
    char subKind[255];
    char title[255];
    ElectBoardReserveText* reserveTexts;  // (flags >> 6) & 0xFF texts
    char location[255];
    uint8_t representative;  // non-zero = true
    uint8_t frequency;
    uint8_t reserved[3];
    ElectBoardMeasurement* measurements;  // (flags >> 17) & 0xFF entries
    char contractorNote[256];
} ElectBoardInfo;

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(ElectBoardMeasurement) == 164);
static_assert(offsetof(ElectBoardInfo, title) == 1041);
static_assert(offsetof(ElectBoardInfo, reserveTexts) % alignof(void*) == 0);
static_assert(sizeof(void*) != 8 || sizeof(ElectBoardInfo) == 1832);

inline int BoardReserveCount(const ElectBoardInfo& info) { return int((info.flags >> kBoardReserveShift) & 0xFF); }
inline int BoardMeasureCount(const ElectBoardInfo& info) { return int((info.flags >> kBoardMeasureShift) & 0xFF); }
#endif

// Entry points of the reader library (looked up by name at run time).
// ReadElectBoardInfo (path in the file system's encoding, record): 1 the photo carries
// blackboard information and the record was filled; -1 the file cannot be read or its XMP is
// damaged; 0 no information. ReleaseElectBoardInfo: frees the arrays and clears their counts;
// accepts records without arrays.
typedef int (*ReadElectBoardInfoFn)(const char* path, ElectBoardInfo* info);
typedef void (*ReleaseElectBoardInfoFn)(ElectBoardInfo* info);
