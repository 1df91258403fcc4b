/*
 * Tests a Windows setup program end to end, running it silently in a job and checking what it
 * leaves on disk, in the Start menu and in the per-user uninstall key under HKEY_CURRENT_USER. The
 * InstallerTest fixture installs in SetUp into a folder under a temporary directory, and each test
 * then inspects, runs or uninstalls that installation. TearDown deletes the registry entry and
 * shortcut so a failed test does not affect the next one. DefaultFolderInstallerTest replaces
 * SetUp to install with no folder given and compare against the per-user Programs folder. One
 * plain test reads the setup program's embedded manifest without running it.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>

#include "JobProcess.h"
#include "PlayerWindow.h"
#include "ShellLink.h"
#include "support/TempFiles.h"

namespace {

constexpr DWORD kSetupTimeoutMs = 60000;
constexpr DWORD kWindowTimeoutMs = 30000;
// Placing L"" before the macro turns the narrow string literal PRODUCT_NAME into a wide literal,
// so the macro must expand to a string literal.
const std::wstring kProductName = L"" PRODUCT_NAME;
const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kProductName;
const std::wstring kUninstaller = L"uninstall.exe";
const std::wstring kProgram = L"tovali.exe";

std::wstring WindowsPath(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file under a folder by its path inside it, with its size; none when there is no folder.
using FileSizes = std::map<std::wstring, std::uintmax_t>;

// The error_code overload makes a missing folder produce an empty range instead of throwing. Keys
// are relative paths, e.g. "swf\\mine.swf", so two trees can be compared with map equality.
FileSizes FilesUnder(const std::wstring& folder)
{
    FileSizes files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).wstring()] = entry.file_size();
    return files;
}

std::wstring ShortcutPath()
{
    return KnownFolder(FOLDERID_Programs) + L"\\" + kProductName + L".lnk";
}

std::wstring SetupPath()
{
    return WindowsPath(L"" SETUP_EXE);
}

// The manifest the setup program asks Windows to start it with.
std::string SetupManifest()
{
    // Loading as a data file and image resource maps the executable only to read resources,
    // without running any of its code; any failure yields an empty string.
    HMODULE setup = LoadLibraryExW(SetupPath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (setup == nullptr)
        return {};
    std::string manifest;
    // Resource id 1 of type RT_MANIFEST is the manifest Windows reads when starting an executable.
    if (HRSRC found = FindResourceW(setup, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(setup, found)));
        if (bytes != nullptr)
            manifest.assign(bytes, SizeofResource(setup, found));
    }
    FreeLibrary(setup);
    return manifest;
}

bool UninstallEntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring UninstallValue(const wchar_t* name)
{
    // The size is in bytes, not characters; a value longer than the buffer makes the call fail and
    // returns an empty string.
    wchar_t text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey.c_str(), name, RRF_RT_REG_SZ, nullptr, text,
                     &size) != ERROR_SUCCESS)
        return {};
    return text;
}

class ComScope {
public:
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

// Installs the package silently into a fresh folder, whose name has a space as
// /D= takes the rest of the command line unquoted.
class InstallerTest : public testing::Test {
protected:
    void SetUp() override { Install(L" /D=" + m_installDir); }

    // A test that failed half-way leaves no entry or shortcut behind.
    void TearDown() override { RemoveEntryAndShortcut(); }

    static void RemoveEntryAndShortcut()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey.c_str());
        DeleteFileW(ShortcutPath().c_str());
    }

    void Install(const std::wstring& options)
    {
        // /S runs the setup silently, and the options go last because /D= must be the final
        // argument.
        JobProcess installer(L"\"" + SetupPath() + L"\" /S" + options);
        ASSERT_TRUE(installer.Started()) << "cannot start " << SetupPath().c_str();
        ASSERT_TRUE(installer.WaitForAll(kSetupTimeoutMs)) << "the installer did not finish";
        // Only exit code 0 counts as a successful install.
        ASSERT_EQ(0u, installer.ExitCode());
    }

    // Runs the uninstaller silently and waits for the copy it re-launches itself from.
    void Uninstall()
    {
        // The uninstaller's exit code is not checked; only its completion, including any processes
        // it started in the job, is awaited.
        JobProcess uninstaller(L"\"" + InstalledFile(kUninstaller) + L"\" /S");
        ASSERT_TRUE(uninstaller.Started());
        ASSERT_TRUE(uninstaller.WaitForAll(kSetupTimeoutMs)) << "the uninstaller did not finish";
    }

    void ExpectInstallationGone()
    {
        EXPECT_FALSE(Exists(InstalledFile(kProgram)));
        EXPECT_FALSE(Exists(InstalledFile(kUninstaller)));
        EXPECT_FALSE(Exists(ShortcutPath()));
        EXPECT_FALSE(UninstallEntryExists());
    }

    std::wstring InstalledFile(const std::wstring& name) const { return m_installDir + L"\\" + name; }

    ComScope m_com;
    TempDir m_temp;
    // This must be declared after m_temp, since members are constructed in declaration order and
    // the path is built from it.
    std::wstring m_installDir = m_temp.Path() + L"Tovali Kids";
};

// Installs with no folder given, as a user who accepts the installer's choice does.
class DefaultFolderInstallerTest : public InstallerTest {
protected:
    void SetUp() override
    {
        // The folder is set before Install so InstalledFile and the expectations refer to where
        // the installer chooses, not the temporary folder.
        m_installDir = KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\" + kProductName;
        // An entry left in the prefix by an earlier run would choose the folder instead.
        RemoveEntryAndShortcut();
        Install(L"");
    }
};

TEST(SetupTest, AsksForNoAdministratorRights)
{
    const std::string manifest = SetupManifest();
    EXPECT_NE(std::string::npos, manifest.find("level=\"asInvoker\"")) << manifest;
}

TEST_F(InstallerTest, InstallsTheProgramFolderAShortcutAndAnUninstallEntry)
{
    FileSizes installed = FilesUnder(m_installDir);
    // erase returns 1 only if the uninstaller was installed; what remains must match the program
    // folder exactly, in names and sizes.
    EXPECT_EQ(1u, installed.erase(kUninstaller));
    EXPECT_EQ(FilesUnder(WindowsPath(L"" PROGRAM_FOLDER)), installed);

    const Shortcut shortcut = ReadShortcut(ShortcutPath());
    // Paths are compared in lower case because Windows paths ignore case and the shortcut may
    // store a different case.
    EXPECT_EQ(Lower(InstalledFile(kProgram)), Lower(shortcut.target));
    EXPECT_EQ(Lower(m_installDir), Lower(shortcut.directory));

    EXPECT_EQ(kProductName, UninstallValue(L"DisplayName"));
    EXPECT_EQ(m_installDir, UninstallValue(L"InstallLocation"));
    // The quotes are required because the install folder name contains a space.
    EXPECT_EQ(L"\"" + InstalledFile(kUninstaller) + L"\"", UninstallValue(L"UninstallString"));
}

TEST_F(InstallerTest, TheShortcutStartsThePlayerAndTheUninstallerRemovesEverything)
{
    const Shortcut shortcut = ReadShortcut(ShortcutPath());
    {
        JobProcess player(L"\"" + shortcut.target + L"\"", shortcut.directory);
        ASSERT_TRUE(player.Started()) << "cannot start " << shortcut.target.c_str();
        EXPECT_NE(nullptr, WaitForMainWindow(player, kWindowTimeoutMs)) << "no main window";
        player.Terminate();
    }
    Uninstall();
    EXPECT_FALSE(Exists(m_installDir));
    ExpectInstallationGone();
}

TEST_F(InstallerTest, TheUninstallerKeepsWhatItDidNotInstall)
{
    // The sizes 5 and 3 are the lengths of "notes" and "FWS" written below.
    const FileSizes own = {{L"notes.txt", 5}, {L"swf\\mine.swf", 3}};
    ASSERT_TRUE(WriteBytes(InstalledFile(L"notes.txt"), "notes"));
    ASSERT_TRUE(WriteBytes(InstalledFile(L"swf\\mine.swf"), "FWS"));
    Uninstall();
    // The folder must survive holding exactly the user's two files.
    EXPECT_EQ(own, FilesUnder(m_installDir));
    ExpectInstallationGone();
}

TEST_F(DefaultFolderInstallerTest, InstallsForTheUserUnderLocalApplicationData)
{
    EXPECT_TRUE(Exists(InstalledFile(kProgram)));
    EXPECT_EQ(Lower(m_installDir), Lower(UninstallValue(L"InstallLocation")));
    Uninstall();
    EXPECT_FALSE(Exists(m_installDir));
    ExpectInstallationGone();
}

}
