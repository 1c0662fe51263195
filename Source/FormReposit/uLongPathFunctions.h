// File operations on paths of any length. Linux has no short-path limit and
// no "\\?\" prefix: these are the plain file calls, with the results and
// failure rules the report code relies on (false or an empty text, never an
// exception, except LongForceDirectories on an empty name).
#pragma once

#include <string>

// Replaces; copies across volumes (a failed copy leaves no partial file).
// Every operation that gives False leaves the system's reason in errno.
bool LongMoveFile(const std::string& Source, const std::string& Target);
// As LongMoveFile, but never replaces: False with errno EEXIST when Target
// exists, so that two processes can never both take one name.
bool LongMoveFileNoReplace(const std::string& Source, const std::string& Target);
// Moves Source onto Target or, when that name is taken, onto the first free
// of Target's numbered names (NumberedFileName 0, 1, ...), each taken
// atomically; the name written. Other failures raise EInOutError naming the
// file and the system's reason.
std::string LongMoveToFreeName(const std::string& Source, const std::string& Target);
bool LongCreateDir(const std::string& Dir);
bool LongDirectoryExists(const std::string& Dir);
// Whether files can be made in the existing folder Dir (errno says why not).
bool LongDirectoryWritable(const std::string& Dir);
// Why files cannot be saved into Dir, for a message: "" when they can; the
// folder named, "is not writable" or "cannot be created", and the system's
// reason.
std::string LongFolderProblem(const std::string& Dir);
// Creates the folder and its missing parents; an empty name raises Exception.
// When it fails, the folders this attempt made are removed again.
bool LongForceDirectories(const std::string& Dir);
// The last-write time of a file as a DOS date-time (date in the high word,
// time in the low word, local time); -1 for a folder or a missing file.
int LongFileAge(const std::string& Name);
bool LongFileExists(const std::string& Name);
bool LongDeleteFile(const std::string& Name);  // blanks around the name are dropped
bool LongCopyFile(const std::string& Source, const std::string& Target, bool FailIfExists);
// Copies source i to target i of two comma texts, creating the targets'
// folders; failures are not reported.
void LongCopyFiles(const std::string& Sources, const std::string& Targets);
// Name itself when free, else the first free of base + "0" + ext, base + "1" + ext...
std::string GetUniqueLongFileName(const std::string& Name);
// The absolute, normalised form of a name; empty when it has none.
std::string LongExpandFileName(const std::string& Name);
// LongExpandFileName and the network name of a mapped drive; Linux mounts
// shares into the tree, so the expanded name is the network name.
std::string LongExpandUNCFileName(const std::string& Name);
