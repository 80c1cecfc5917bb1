#pragma once
// Whether the authenticity check and the electronic-blackboard reader are installed. On this
// platform they ship beside the program, so both look in the program folder: the authenticity
// library "JACIC_CheckHash.dll", the reader's three files "XMP_ElectBoardReader.dll",
// "XMPCore.dll" and "XMPFiles.dll". File-existence tests only; nothing is loaded.
//
// The build lays the blackboard reader's three libraries into the program folder. Without the
// authenticity library the import neither checks authenticity nor reads blackboard
// information, and the preference page greys its blackboard check boxes.
bool FindHashCheckDll();
bool HasBlackboardReaderDlls();
