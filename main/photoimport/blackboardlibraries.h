#pragma once
// Whether the authenticity check and the electronic-blackboard reader are installed. On this
// platform they ship beside the program, so both look in the program folder: the authenticity
// library "JACIC_CheckHash.dll", the reader's three files "XMP_ElectBoardReader.dll",
// "XMPCore.dll" and "XMPFiles.dll". File-existence tests only; nothing is loaded.
//
// Placeholder until photo import is built: the libraries themselves do not exist yet, so an
// installed program answers false and the preference page greys its blackboard check boxes.
bool FindHashCheckDll();
bool HasBlackboardReaderDlls();
