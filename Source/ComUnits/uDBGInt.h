// The binding of the debug-options library DBG.dll. Nothing requires the
// library: without it every query answers False and the setters do nothing.
// Its entries are looked up by name at each call; a loaded library that
// lacks one shows a message naming it.
#pragma once

// Loads the library when it is not loaded yet (a failed attempt is tried
// again at the next call; once loaded it stays loaded). Whether it is loaded.
bool LoadDBGLibrary();

// The options dialog; `answer` gets the operator's answer code.
bool CnfDebugOptionsExt(int& answer);
bool DbgIsEnable();
bool DbgIsBeforeReport();
void SetDbgIsEnable(bool value);
void SetDbgIsBeforeReport(bool value);
