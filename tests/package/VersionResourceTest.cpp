// Reads kadrel.dll's version resource the way Explorer and installers do,
// and holds kadrel.h's version to the project's.
#include "VersionExpectations.h"

#include "kadrel.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

// kadrel.h is installed as it is, so its version is written in it by hand:
// these fail the build when it is not the project's (CMakeLists.txt), which
// the DLL's version resource carries.
static_assert(KADREL_VERSION_MAJOR == expectedVersion[0],
              "kadrel.h: KADREL_VERSION_MAJOR is not the project's major version");
static_assert(KADREL_VERSION_MINOR == expectedVersion[1],
              "kadrel.h: KADREL_VERSION_MINOR is not the project's minor version");
static_assert(KADREL_VERSION_PATCH == expectedVersion[2],
              "kadrel.h: KADREL_VERSION_PATCH is not the project's patch version");
static_assert(KADREL_VERSION_MINOR < 100 && KADREL_VERSION_PATCH < 100,
              "kadrel.h: KADREL_VERSION holds a minor and a patch version below 100 only");

// Keeps the program's path up to and including its last backslash and appends the name, so
// C:\\t\\test.exe gives C:\\t\\kadrel.dll. The library must therefore lie in the test program's
// folder, whatever the current directory is.
std::wstring besideThisProgram(const wchar_t* fileName) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path.erase(path.find_last_of(L'\\') + 1);
    return path + fileName;
}

// Loads the whole version resource into block_ before each test. The fatal assertions in SetUp()
// keep a test body from running without it.
class VersionResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring dll = besideThisProgram(L"kadrel.dll");
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(dll.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version resource, last error " << ::GetLastError();
        block_.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(dll.c_str(), 0, size, block_.data()));
    }

    // The value at a path of the resource, or nullptr.
    const void* query(const std::wstring& path, UINT* length) {
        // The pointer leads into block_ and is valid only while block_ is neither resized nor
        // destroyed. The unit of `length` depends on the path: bytes for the fixed information and
        // the translation, characters for the strings.
        void* value = nullptr;
        return ::VerQueryValueW(block_.data(), path.c_str(), &value, length) ? value : nullptr;
    }

    std::vector<BYTE> block_;
};

TEST_F(VersionResourceTest, FixedInfoCarriesTheProjectVersion) {
    UINT length = 0;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", &length));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    const DWORD versionMs = MAKELONG(expectedVersion[1], expectedVersion[0]);
    const DWORD versionLs = MAKELONG(expectedVersion[3], expectedVersion[2]);
    EXPECT_EQ(info->dwFileVersionMS, versionMs);
    EXPECT_EQ(info->dwFileVersionLS, versionLs);
    EXPECT_EQ(info->dwProductVersionMS, versionMs);
    EXPECT_EQ(info->dwProductVersionLS, versionLs);
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(info->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
}

// Readers find the string table through the first translation, so the texts
// are looked up exactly that way.
TEST_F(VersionResourceTest, StringTableOfItsTranslationNamesTheLibrary) {
    UINT length = 0;
    const auto* translation =
        static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    // One translation is a pair of WORDs, language then code page, so at least 4 bytes must be
    // there before both are read.
    ASSERT_GE(length, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0409u); // U.S. English
    EXPECT_EQ(translation[1], 1200u);   // Unicode
    wchar_t table[32];
    // Both numbers are written as four hex digits: 0x0409 and 1200, which is 0x04b0, give
    // \\StringFileInfo\\040904b0\\. That is 25 characters, which fits the buffer with its
    // terminator.
    std::swprintf(table, std::size(table), L"\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);

    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"FileDescription", expectedDescription},
        {L"FileVersion", expectedVersionText},
        {L"ProductName", L"kadrel"},
        {L"ProductVersion", expectedVersionText},
        {L"OriginalFilename", L"kadrel.dll"},
        {L"InternalName", L"kadrel"},
    };
    for (const auto& row : cases) {
        // The value is compared as a terminated string, so `length` is not looked at here.
        const auto* value =
            static_cast<const wchar_t*>(query(table + std::wstring(row.name), &length));
        ASSERT_NE(value, nullptr) << "no " << row.name;
        EXPECT_EQ(std::wstring(value), row.expected) << row.name;
    }
}

} // namespace
} // namespace kadrel::test
