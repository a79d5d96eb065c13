// The operating-system services the program needs, in its own terms.
//
// This header includes neither <windows.h> nor POSIX headers: in the Linux
// (Winelib) build the two cannot meet in one translation unit. The Win32
// backend lives in win32/, the POSIX backend in posix/; exactly one of them is
// linked into each build.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <type_traits>
#include <vector>

#if defined(_WIN32) && !defined(CORVANE_POSIX_BACKEND)
#define CORVANE_WIN32_BACKEND 1
#endif

namespace plat {

// Host policy: how paths are spelled on this host.
#ifdef CORVANE_WIN32_BACKEND
constexpr char kSep = '\\';
constexpr const char* kSepStr = "\\";
#else
constexpr char kSep = '/';
constexpr const char* kSepStr = "/";
#endif

// --- clock ----------------------------------------------------------------
// Monotonic milliseconds with sub-millisecond resolution; the origin is arbitrary.
double ClockMs();

// --- errors -----------------------------------------------------------------
// The calling thread's last OS error code (GetLastError / errno).
uint32_t LastError();
// The system's message text for an error code; false when there is none.
bool ErrorText(uint32_t code, char* out, size_t cap);

// --- text ------------------------------------------------------------------
// Text that an older version of the program wrote in the system's ANSI code
// page (Windows-1252 where the host has none), in UTF-8; unchanged where the
// program itself runs in the ANSI code page (Windows before 1903).
std::string LegacyTextToUtf8(const char* text, size_t length);

// --- environment -------------------------------------------------------------
// Copies the variable's value into out; false when it is not set.
bool GetEnv(const char* name, char* out, size_t cap);
bool SetEnv(const char* name, const char* value);

// --- named shared memory --------------------------------------------------------
// Foreign: the block exists and another user owns it. WrongSize: it exists
// with another size, so it is not a block of this program's layout.
enum class SharedMemoryFailure { None, Create, Map, Foreign, WrongSize };
struct SharedMemory {
    void* view = nullptr;            // null when creation or mapping failed
    size_t size = 0;
    SharedMemoryFailure failure = SharedMemoryFailure::None;
    uint32_t error = 0;              // the OS error code of the failing step
    uint32_t owner = 0;              // Foreign: the owner's user id
    uint64_t foundSize = 0;          // WrongSize: the size the block has
    bool made = false;               // this call made the block: its bytes are all zero
};
// Creates the named block, or opens it when another process of the same user
// made it already. On POSIX only its owner may read or write it (mode 0600),
// and a block another user owns or one of another size is refused, never
// resized. The mapping stays for the life of the process.
SharedMemory CreateSharedMemory(const char* name, size_t size);
// The name of a named object of this user: base where such names are per
// session already (Windows), base and the user id ("base-1000") elsewhere. The
// companion Python package derives the same name.
void PerUserObjectName(const char* base, char* out, size_t cap);
// Removes the name (where names outlive their users); mappings stay valid.
void RemoveSharedMemory(const char* name);

// --- folders and files ------------------------------------------------------
bool GetCurrentFolder(char* out, size_t cap);
bool SetCurrentFolder(const char* path);
// True when the folder was made or already existed.
bool MakeFolder(const char* path);
bool IsFolder(const char* path);
// The low 32 bits of the file's creation time in the host's file-time units; 0
// when the file is absent.
uint32_t FileCreationStamp(const char* path);
// Writes data to path through a new file in the same folder that then replaces
// the old one, so a crash or a full disk never leaves a truncated file behind.
// The new file has a name of its own, made exclusively: nothing planted in the
// folder is followed or stands in the way. It keeps the old file's permissions;
// a file made anew gets the host's default ones. A link at path itself is
// replaced, not followed. Text files are written with the host's line ends:
// "\n" in data becomes "\r\n" on Windows when text is true.
bool WriteFileReplacing(const char* path, const char* data, size_t len, bool text);
// The same for files only their owner reads (the settings, the histories): a
// file made anew is readable and writable by its owner alone on POSIX; on
// Windows it takes its folder's access rules.
bool WritePrivateFileReplacing(const char* path, const char* data, size_t len, bool text);
// True when path names a file that can be opened for reading; a folder is not
// one. This is what "the file exists" means throughout the program.
bool CanReadFile(const char* path);
// Lists folder into names (emptied first): all subfolders except "." and "..",
// then the files of non-zero size that are not hidden (the hidden attribute on
// Windows), do not begin with a point and contain needle (every such file when
// needle is null or empty); at most maxNames names in all. Each group comes in
// the host's listing order, sorted by name on POSIX where that order is
// arbitrary. Returns the number of names, or -1 when the folder cannot be listed.
int ListFolder(const char* folder, const char* needle, int maxNames, std::vector<std::string>* names);

// One entry of a folder as the folder enumeration reports it.
struct FolderEntry {
    const char* name;  // valid during the visit only
    bool isFolder;
    // The host's hidden mark: the hidden attribute on Windows, a name that begins
    // with "." elsewhere.
    bool isHidden;
    uint64_t size;     // bytes; 0 for a folder, as on Windows, and when it cannot be told
    int64_t modified;  // last-write time, seconds since 1970 (UTC)
};
using FolderVisitor = bool (*)(const FolderEntry& entry, void* context);
// Calls visit for every entry of folder, "." and ".." included, in the order
// the file system returns them, until visit returns false. Links are followed
// for the kind, size and time, as a file listing shows them. The enumeration
// does not depend on the current folder once it has started, so a visit may
// change it. False when the folder cannot be read.
bool ForEachFolderEntry(const char* folder, FolderVisitor visit, void* context);
// Which folder a path leads to: two paths of one folder, however they reach it
// (links, junctions, mounts), give the same identity. False when it cannot be told.
struct FolderIdentity {
    uint64_t volume;
    uint64_t index;
    bool operator<(const FolderIdentity& other) const {
        return volume != other.volume ? volume < other.volume : index < other.index;
    }
};
bool IdentifyFolder(const char* path, FolderIdentity* identity);
// The same for any callable bool(const FolderEntry&), a capturing lambda say.
template <typename Visit>
bool ForEachFolderEntry(const char* folder, Visit&& visit) {
    using Callable = typename std::remove_reference<Visit>::type;
    return ForEachFolderEntry(
        folder, [](const FolderEntry& entry, void* context) { return (*static_cast<Callable*>(context))(entry); },
        &visit);
}
// Opens a file for reading and writing in text mode ("r+"): what the script
// catalogue takes as "the file can be opened". A read-only file does not open,
// also for a user whom the host would let write it anyway (root on POSIX).
// Null on failure, with the OS error set for perror.
FILE* OpenTextForUpdate(const char* path);

// The script catalogue's file operations (file_ops.cpp of each backend).
// Deletes a file; false with the OS error set when it could not be deleted.
bool DeleteFileAt(const char* path);
// Removes an empty folder; false with the OS error set otherwise.
bool RemoveEmptyFolder(const char* path);
// Replaces a file's content as WriteFileReplacing does (binary), keeping the
// old file's permissions. A script that is a link is written through it: the
// file it names gets the new content and the link stays.
bool ReplaceFileContent(const char* path, const char* data, size_t len);

// --- child processes -------------------------------------------------------------
// A pipe end: a file descriptor or a HANDLE.
using PipeHandle = intptr_t;
constexpr PipeHandle kNoPipe = -1;

// A started child as its record keeps it: its id, for showing and for CPU
// figures, and what ends, watches and collects it. On Windows that is the
// process's own handle and its job's, which the record owns until ReapChild;
// a child is never ended through its id, which another process may have by
// then. (On POSIX the id stays the child's until it is collected.)
struct ChildProcess {
    uint32_t id = 0;       // 0: no child
    intptr_t process = 0;  // Windows handles; 0 elsewhere
    intptr_t job = 0;
};

struct Child {
    ChildProcess process;             // id 0 when the start failed
    PipeHandle stdinWrite = kNoPipe;  // the parent's ends of the two pipes
    PipeHandle stdoutRead = kNoPipe;
};

// Starts commandLine (quoted as on Windows: the first word is the program) in
// workFolder (the current folder when null or empty), with its standard input
// from one pipe and its standard output and error into another. The parent's
// pipe ends are never inherited by any child. The child runs in a process group
// of its own, so that a stop ends everything it started.
//
// Returns false when a step failed; failedStep then names it ("StdoutRd
// CreatePipe", "Stdin CreatePipe", "CreateProcess", ...) and error holds the OS
// code. A failed launch still leaves valid pipe ends when the pipes were made,
// so the caller's reader meets the end of the output at once.
bool StartChild(const char* commandLine, const char* workFolder, Child* child, const char** failedStep,
                uint32_t* error);
// The same for an argument vector (argv[0] is the program): on POSIX the child
// gets exactly these words; on Windows they are quoted into a command line that
// the child's runtime splits back into them.
bool StartChild(const std::vector<std::string>& argv, const char* workFolder, Child* child, const char** failedStep,
                uint32_t* error);

// Reads what is there, waiting for at least one byte; 0 at the end of the output
// or on a failure.
size_t ReadPipe(PipeHandle pipe, char* buffer, size_t cap);
// Waits up to timeoutMs for a read that would return at once (data waiting,
// or the end); false when none came.
bool WaitForPipeData(PipeHandle pipe, int timeoutMs);
// Writes all of data; false on a failure (the child closed its input).
bool WritePipe(PipeHandle pipe, const char* data, size_t len, size_t* written);
void ClosePipe(PipeHandle pipe);

// Ends the child and everything in its process group (its job on Windows);
// false when it could not be ended (or is gone already).
bool TerminateChild(const ChildProcess& child, uint32_t exitCode);
// True once the child itself has ended (whatever it started may still run);
// the child is not collected. True for an empty record.
bool ChildHasEnded(const ChildProcess& child);
// Collects an ended child's exit status so that it leaves no trace behind
// (waits for it to end), releases what the record holds and empties it.
void ReapChild(ChildProcess* child);

// --- the desktop -----------------------------------------------------------------
// Opens a document, folder or address with the program the desktop associates
// with it.
bool OpenInShell(const char* target);
// Opens a file with the program that opens plain text, whatever its extension.
bool OpenWithTextHandler(const char* path);
// Runs a program with its arguments in a console window of its own that stays
// open until the user closes it; does not wait for it.
bool RunInVisibleConsole(const std::vector<std::string>& argv);

// --- the machine-wide environment ---------------------------------------------------
enum class MachineEnvironment { Written, Failed, NotAvailable };
// Writes a variable of the machine-wide environment (the registry's system
// environment on Windows) and tells running programs; hosts without such a
// store answer NotAvailable. error holds the OS code of a failure.
MachineEnvironment SetMachineEnvironment(const char* name, const char* value, uint32_t* error);

// --- process and machine -----------------------------------------------------------
// The OS major version (0 when it cannot be told).
double OsMajorVersion();
// The machine number sent with the login: the first four bytes of the node field
// of a sequential UUID (on Windows) or of the first network adapter's hardware
// address (elsewhere); 0 when the source cannot be reached. Asking enumerates
// the network adapters (under Wine, through its network driver): some
// milliseconds, and on Windows the loading of rpcrt4.
uint32_t MachineNumber();
// The number derived from the current hardware profile (0 where there is none).
int32_t HardwareProfileNumber();
// Enables the debug privilege for this process where the host has one; failures
// are ignored.
void EnableDebugPrivilege();

// The CPU time (user and system) a process has used so far, and a work count
// that grows with it: the process's cycle count on Windows, its CPU time in
// clock ticks elsewhere. False, with both 0, when the process cannot be read
// (it has ended).
bool SampleProcessCpu(uint32_t processId, double* cpuSeconds, double* workCount);

// --- installers and drivers -----------------------------------------------------
// Starts the program file with parameters as the desktop starts a program the
// user opened (shown normally), and waits, without a time limit, until it ends.
// False when it could not be started, with the OS error in error.
bool RunProgramAndWait(const char* program, const char* parameters, uint32_t* exitCode, uint32_t* error);
// Runs a program with its arguments in a console window of its own that the
// user sees; after the command the window waits for a key. Returns when the
// window is gone; false, with the reason in failure, when no console could be
// opened.
bool RunInVisibleConsoleAndWait(const std::vector<std::string>& argv, char* failure, size_t cap);
// The base names of the loaded kernel drivers (modules), in the host's order, at
// most capacity of them. Returns how many are loaded, or -1 when they cannot be
// listed.
int ListLoadedDrivers(int capacity, std::vector<std::string>* names);
// True when the named device (a Win32 device path such as \\.\name) opens.
bool DeviceOpens(const char* devicePath);

// --- HTTP transfers ---------------------------------------------------------------
// Where a transfer failed: opening the session (the agent), opening the address
// (name lookup, connection, certificate, an HTTP error status), or reading the
// body (a broken or short body, or the receiver refused it).
enum class HttpStage { None, Session, Open, Read };
struct HttpFailure {
    HttpStage stage = HttpStage::None;
    uint32_t code = 0;   // the OS or library error number, the HTTP status for an error status
    char text[512] = ""; // the reason in words
};
// Receives the body piece by piece; false stops the transfer (a Read failure).
using HttpBodySink = bool (*)(const char* data, size_t len, void* context);

struct HttpSessionHandle;  // an open session (an internet handle)
// Opens a session with user agent agent: direct, or through the system's
// configured proxy when systemProxy is set. Null on failure.
HttpSessionHandle* OpenHttpSession(const char* agent, bool systemProxy, HttpFailure* failure);
void CloseHttpSession(HttpSessionHandle* session);
// GETs url, following redirects. HTTPS certificates are always verified. An
// error status (400 or above) fails at the Open stage with nothing delivered;
// a body shorter than its announced length fails at the Read stage.
bool HttpGet(HttpSessionHandle* session, const char* url, HttpBodySink sink, void* context, HttpFailure* failure);
// POSTs a form body (application/x-www-form-urlencoded) and discards the reply.
bool HttpPostForm(HttpSessionHandle* session, const char* url, const char* body, HttpFailure* failure);

// --- crash dumps ----------------------------------------------------------------------
// Writes the dump of a crash to path (created anew): a minidump of the process
// on Windows (exceptionPointers is the EXCEPTION_POINTERS of the fault, or
// null), elsewhere text followed by a backtrace of the handler's own thread.
// False when nothing could be written.
bool WriteCrashDump(const char* path, const char* description, void* exceptionPointers);

// --- digests ------------------------------------------------------------------------
// The MD5 digest (RFC 1321) of data through the host's crypto library.
bool Md5Digest(const void* data, size_t len, uint8_t digest[16]);

// --- files, for transfers and archives ---------------------------------------------------
// Replaces target with source (same folder); false with the OS error set.
bool ReplaceFileWith(const char* source, const char* target);
// Creates path anew for binary writing: whatever stood at the name (a planted
// link included) is removed first, and the file is created exclusively, so no
// link is followed. Null with the OS error set on failure.
FILE* CreateFreshFile(const char* path);
// True when path is a symbolic link (never followed).
bool IsSymbolicLink(const char* path);

}  // namespace plat

namespace plat {

// --- host policy ------------------------------------------------------------------
// The program's own file name in the base folder.
#ifdef CORVANE_WIN32_BACKEND
constexpr const char* kProgramFileName = "corvane.exe";
#else
constexpr const char* kProgramFileName = "corvane";
#endif
// The Python launcher whose creation stamp goes with the login request.
void PythonLauncherPath(const char* installDrive, char* out, size_t cap);
// Separates the entries of PATH-like variables.
#ifdef CORVANE_WIN32_BACKEND
constexpr char kListSep = ';';
#else
constexpr char kListSep = ':';
#endif

// Where an interpreter keeps its parts, as the run environment needs them.
struct InterpreterLayout {
    char folder[300];        // the interpreter's own folder, ending with a separator
    char scripts[300];       // where pip puts console scripts, ending with a separator
    char lib[300];           // the standard library
    char sitePackages[300];  // where pip installs packages
    char version[16];        // "3.11" when the layout tells it, else empty
};
// Describes the interpreter at pypath from its layout on disk. On Windows the
// folders follow the installer's layout (Lib, Lib\site-packages, Scripts); on
// other hosts they are found beside the interpreter (lib/pythonX.Y/...).
void DescribeInterpreter(const char* pypath, InterpreterLayout* layout);

// The program a shell tab runs: cmd.exe or powershell.exe on Windows, the
// user's $SHELL (or /bin/sh) elsewhere.
void ShellProgram(bool powershell, char* out, size_t cap);

// Processors of this machine, for when NUMBER_OF_PROCESSORS does not tell.
int ProcessorCount();

// Writes folder + relative into out, spelling relative's "/" with the host's
// separator. folder is taken as it is (the base folder ends with a separator).
void ComposePath(char* out, size_t cap, const char* folder, const char* relative);

}  // namespace plat
