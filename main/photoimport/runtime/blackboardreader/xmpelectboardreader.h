#pragma once
// "XMP_ElectBoardReader.dll": reads the information of the digital-photo small-blackboard
// standard from a photo's XMP into an ElectBoardInfo record. The packet comes out of the file
// through "XMPFiles.dll" and is parsed by "XMPCore.dll".
//
// Properties read (namespace "http://dcpadv.org/schema/3.0/photoinfo", with the measurement
// struct's "http://dcpadv.org/schema/3.0/measurement" and its items'
// "http://dcpadv.org/schema/3.0/measurementitem"):
//   LargeClassification 写真-大分類, PhotoClassification 写真区分, ConstructionType 工種,
//   MiddleClassification 種別, SmallClassification 細別, Title 写真タイトル,
//   ClassificationRemarks (Seq) 工種区分予備, ShootingSpot 撮影箇所, IsRepresentative 代表写真,
//   IsFrequencyOfSubmission 提出頻度写真 ("True"/"False"), ContractorRemarks 受注者説明文,
//   Measurements/MeasurementItems (Seq of Name 測定項目, Mark 記号, DesignedValue 設計値,
//   MeasuredValue 実測値, UnitName 単位名称).
// An empty element counts as absent. Texts longer than their field are cut without splitting a
// character; characters code page 932 cannot hold become "?".
#include "electboardinfo.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
int ReadElectBoardInfo(const char* path, ElectBoardInfo* info);
void ReleaseElectBoardInfo(ElectBoardInfo* info);
// The mapping on a packet already in memory: 1 information found, 0 none, -1 damaged packet.
// The record is zero-filled first (release it afterwards).
int ElectBoardInfoFromPacket(const char* packet, size_t length, ElectBoardInfo* info);
#ifdef __cplusplus
}
#endif
