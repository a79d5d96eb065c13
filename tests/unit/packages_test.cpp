// The package inventory, pip's answers, the package manager's command lines and
// the measurements, over small site-packages folders made by the tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "pyenv/inventory.h"
#include "pyenv/measurements.h"
#include "pyenv/package_rules.h"
#include "test_folder.h"

namespace {

// Makes each parent folder in turn, one per '/' in the relative path, then writes the file;
// "site/numpy/core/a.so" makes site, site/numpy and site/numpy/core first.
void MakeFile(const TestFolder& folder, const std::string& relative, const std::string& bytes = "x") {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        plat::MakeFolder(folder.Path(relative.substr(0, slash).c_str()).c_str());
    WriteBytes(folder.Path(relative.c_str()), bytes);
}

// Removes trailing separators so that joining a separator and a name, as Site does, never doubles
// it.
std::string Trim(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// A site-packages folder like pip leaves it: opencv-python provides cv2 (named
// by top_level.txt), PyYAML provides yaml (named only by RECORD), six is a
// single module, and a planted top_level.txt tries to point outside.
struct SitePackages {
    TestFolder folder;
    // The three roots the lookups search, all set from the test folder in the constructor.
    InventoryPlaces places;
    // The site folder's listing, read once at the end of the constructor and handed to every
    // lookup.
    std::vector<ListedName> listed;
    SitePackages() {
        MakeFile(folder, "site/cv2/__init__.py", std::string(3000, 'c'));
        MakeFile(folder, "site/opencv_python-4.8.0.dist-info/top_level.txt", "_internal\ncv2\n");
        MakeFile(folder, "site/yaml/__init__.py");
        MakeFile(folder, "site/PyYAML-6.0.1.dist-info/RECORD",
                 "PyYAML-6.0.1.dist-info/METADATA,,\n_yaml/__init__.py,,\nyaml/__init__.py,,\n");
        MakeFile(folder, "site/six.py", "x = 1\n");
        MakeFile(folder, "site/six-1.16.0.dist-info/top_level.txt", "six\n");
        // A top_level line that holds a relative path leading out of the folder; its lookup must
        // come back empty.
        MakeFile(folder, "site/evil-1.0.dist-info/top_level.txt", "../../outside\n");
        MakeFile(folder, "site/numpy/core/a.so", std::string(5000, 'n'));
        MakeFile(folder, "site/numpy/b.py", std::string(2000, 'n'));
        // A folder whose name starts with "$"; the size walk leaves it and its 9000 bytes out.
        MakeFile(folder, "site/numpy/$skip/c.so", std::string(9000, 'n'));
        MakeFile(folder, "site/numpy-1.26.4.dist-info/top_level.txt", "numpy\n");
        MakeFile(folder, "lib/json/__init__.py");
        MakeFile(folder, "lib/os.py", "import sys\n");
        // An empty .py file and a .txt file, both left out of the standard-library scan.
        MakeFile(folder, "lib/empty.py", "");
        MakeFile(folder, "lib/notes.txt");
        MakeFile(folder, "libs/corvane/__init__.py");
        MakeFile(folder, "libs/qv_help.py");
        places.sitePackages = Trim(folder.Path("site"));
        places.standardLibrary = Trim(folder.Path("lib"));
        places.companionFolder = Trim(folder.Path("libs"));
        listed = ListSitePackages(places.sitePackages);
    }
    // Joins a name to the site folder with the platform separator, giving the exact strings the
    // lookups are compared with.
    std::string Site(const char* name) const { return places.sitePackages + plat::kSepStr + name; }
};

TEST(PackageFolder, FoundByFolderTopLevelOrRecord) {
    SitePackages site;
    struct Case {
        const char* distribution;
        std::string folder;
    } cases[] = {
        {"numpy", site.Site("numpy")},
        {"opencv-python", site.Site("cv2")},  // the first top_level line not beginning with "_"
        {"PyYAML", site.Site("yaml")},        // RECORD: the first component that is not the dist-info
        {"pyyaml", site.Site("yaml")},        // pip may spell the name in another case
        {"six", site.Site("six")},
        {"evil", ""},     // a top_level line with a path is not followed
        {"opencv", ""},   // only the dist-info of that exact name counts
        {"missing", ""},
        {"../lib", ""},
    };
    // A hit gives the full folder path; each miss gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(FindPackageFolder(c.distribution, site.places, site.listed), c.folder) << c.distribution;
    // ImportNameOf gives "cv2" for opencv-python and falls back to the distribution name itself
    // when no folder is found.
    EXPECT_EQ(ImportNameOf("opencv-python", site.places, site.listed), "cv2");
    EXPECT_EQ(ImportNameOf("missing", site.places, site.listed), "missing");
}

TEST(Inventory, ReadsPipsListing) {
    SitePackages site;
    auto inventory = std::make_unique<Inventory>();
    const char* listing =
        "# a comment\r\n"
        "numpy==1.26.4\r\n"
        "opencv-python==4.8.0.76\r\n"
        "corvane==1.0\r\n"
        "-e /src/mylib\r\n"
        "pip==24.0\r\n"
        "\r\n"
        "after==1.0\r\n";
    // Four entries come back, numpy, opencv-python, the editable mylib and pip: the comment line
    // is skipped, corvane gets no entry, and reading stops at the empty line before "after"; the
    // return value matches Count.
    EXPECT_EQ(inventory->AddPipListing(listing, site.places, site.listed), 4);
    ASSERT_EQ(inventory->Count(), 4);
    const InventoryEntry& numpy = (*inventory)[0];
    EXPECT_STREQ(numpy.name, "numpy");
    EXPECT_STREQ(numpy.version, "1.26.4");
    EXPECT_EQ(numpy.kind, kKindPip);
    EXPECT_EQ(numpy.listedByPip, 1u);
    EXPECT_EQ(numpy.path, site.Site("numpy"));
    // The creation time is only checked for being set.
    EXPECT_NE(numpy.created, 0u);
    EXPECT_EQ(std::string((*inventory)[1].path), site.Site("cv2"));
    const InventoryEntry& editable = (*inventory)[2];
    // An "-e path" line is named after the last component of its path.
    EXPECT_STREQ(editable.name, "mylib");
    EXPECT_STREQ(editable.version, "1.0");
    EXPECT_EQ(editable.kind, kKindEditable);
    EXPECT_EQ(inventory->Find("after"), -1);  // the empty line ends the listing
    EXPECT_EQ(inventory->Find("corvane"), -1);
    // pip's version text keeps its leading "=", while the number is parsed from what follows it.
    EXPECT_STREQ(inventory->PipVersionText(), "=24.0");
    EXPECT_DOUBLE_EQ(inventory->PipVersionNumber(), 24.0);
    // KindOfModule looks an entry up by its import name, "cv2", not by its distribution name, and
    // gives -1 for a module the inventory lacks.
    EXPECT_EQ(inventory->KindOfModule("cv2"), static_cast<int>(kKindPip));
    EXPECT_EQ(inventory->KindOfModule("tkinter"), -1);
}

TEST(Inventory, ListingFailuresAreTold) {
    struct Case {
        const char* text;
        ListingFailure failure;
    } cases[] = {
        {"Python was not found; run without arguments", ListingFailure::PythonMissing},
        {"/usr/bin/python3: No module named pip\n", ListingFailure::PipMissing},
        {"Fatal Python error: init_fs_encoding\n", ListingFailure::Fatal},
        {"WARNING: something\n", ListingFailure::NoListing},
        {"", ListingFailure::NoListing},
        {"pip==24.0\n", ListingFailure::None},
    };
    // Output with no package line, whether only a warning or nothing, counts as NoListing; the
    // other failures are told apart by the error text.
    for (const Case& c : cases) EXPECT_EQ(ClassifyListing(c.text), c.failure) << c.text;
}

TEST(Inventory, FolderScansAndBuiltInsFollowTheListing) {
    SitePackages site;
    auto inventory = std::make_unique<Inventory>();
    // Given "corvane", the companion scan adds only that entry, and qv_help.py does not appear;
    // the standard-library scan with an empty filter takes every folder and every non-empty .py
    // file.
    inventory->AddFolderScan(site.places.companionFolder, kKindCompanion, "corvane");
    inventory->AddFolderScan(site.places.standardLibrary, kKindStandardLibrary, "");
    // Empty lines and "not a name" are dropped, leaving sys, builtins and _thread in the order
    // given.
    inventory->AddBuiltIns(ParseBuiltInModules("sys\nbuiltins\n\n_thread\nnot a name\n"));
    std::vector<std::string> names;
    for (int i = 0; i < inventory->Count(); i++) names.push_back((*inventory)[i].name);
    // Folders before files; empty files and files other than .py are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"corvane", "json", "os", "sys", "builtins", "_thread"}));
    EXPECT_EQ((*inventory)[0].kind, kKindCompanion);
    EXPECT_EQ((*inventory)[1].isFolder, 1u);
    EXPECT_EQ((*inventory)[2].isFolder, 0u);
    EXPECT_EQ((*inventory)[2].sizeKb, 1u);  // the file's 11 bytes, in kilobytes
    EXPECT_EQ((*inventory)[3].kind, kKindBuiltIn);
    EXPECT_STREQ((*inventory)[3].path, "");
}

// Five names beyond kInventoryCapacity are offered; the extra ones are dropped, Add returns null
// once it is full, and Clear empties it and resets pip's version text.
TEST(Inventory, StopsAtItsCapacity) {
    auto inventory = std::make_unique<Inventory>();
    std::vector<std::string> many(kInventoryCapacity + 5, "m");
    inventory->AddBuiltIns(many);
    EXPECT_EQ(inventory->Count(), kInventoryCapacity);
    EXPECT_EQ(inventory->Add(), nullptr);
    inventory->Clear();
    EXPECT_EQ(inventory->Count(), 0);
    EXPECT_STREQ(inventory->PipVersionText(), "None");
}

TEST(VersionProbe, CommandFollowsPipsVersion) {
    // pip 23.2 gets the legacy-resolver flag and "==87", 19.0 an empty version after "==", and 8.1
    // a word; ReadVersionProbe then reads pip's reply to such a request.
    EXPECT_EQ(VersionProbeCommand(23.2, "/py", "numpy"),
              "\"/py\" -m pip install --use-deprecated=legacy-resolver numpy==87");
    EXPECT_EQ(VersionProbeCommand(19.0, "/py", "numpy"), "\"/py\" -m pip install numpy==");
    EXPECT_EQ(VersionProbeCommand(8.1, "/py", "numpy"), "\"/py\" -m pip install numpy==duba");
}

TEST(VersionProbe, ReadsPipsAnswers) {
    std::vector<std::string> versions;
    EXPECT_EQ(ReadVersionProbe("ERROR: Could not find a version that satisfies the requirement cvtestpkg==87 "
                               "(from versions: 1.0, 1.1, 2.0)\nERROR: No matching distribution",
                               &versions),
              ProbeAnswer::Versions);
    EXPECT_EQ(versions, (std::vector<std::string>{"1.0", "1.1", "2.0"}));
    // "none" inside the brackets reads as NotFound and clears the versions left by the previous
    // call.
    EXPECT_EQ(ReadVersionProbe("requirement x==87 (from versions: none)", &versions), ProbeAnswer::NotFound);
    EXPECT_TRUE(versions.empty());
    // Without a bracketed list, the same error text still reads as NotFound.
    EXPECT_EQ(ReadVersionProbe("ERROR: Could not find a version", &versions), ProbeAnswer::NotFound);
    EXPECT_EQ(ReadVersionProbe("Requirement already satisfied: x in /site", &versions), ProbeAnswer::AlreadySatisfied);
    EXPECT_EQ(ReadVersionProbe("error: externally-managed-environment\n\n× This environment is externally managed",
                               &versions),
              ProbeAnswer::ExternallyManaged);
}

TEST(VersionProbe, ListIsBounded) {
    std::string many;
    for (int i = 0; i < 300; i++) many += std::to_string(i) + ", ";
    // 301 items are offered, 300 numbers and "x", and 201 come back, so the list stops at that
    // count.
    EXPECT_EQ(ParseVersionList((many + "x)").c_str()).size(), 201u);
    // A 180-character version is kept, cut to 167 characters; a 250-character one is dropped
    // entirely.
    EXPECT_EQ(ParseVersionList(("1.0, " + std::string(180, '9') + ")").c_str())[1].size(), 167u);
    EXPECT_EQ(ParseVersionList(("1.0, " + std::string(250, '9') + ")").c_str()).size(), 1u);
    EXPECT_TRUE(ParseVersionList(" 1.0, 2.0").size() == 1);  // no closing bracket: the last one is not taken
}

TEST(PackageCommands, SpecsAreCheckedAndQuoted) {
    struct Case {
        const char* spec;
        bool safe;
    } cases[] = {{"numpy", true},        {"numpy==1.26.4", true}, {"opencv-python", true}, {"pkg[extra]", true},
                 {"", false},            {"-r x", false},         {"a; rm -rf /", false},  {"a&b", false},
                 {"$(touch x)", false},  {"a b", false},          {"\"a\"", false}};
    // Names, "==" versions, hyphens and extras in brackets pass; empty text, a leading '-',
    // spaces, quotes and the characters ';', '&' and '$' are refused.
    for (const Case& c : cases) EXPECT_EQ(IsSafePackageSpec(c.spec), c.safe) << c.spec;
    // The interpreter path is quoted, so "/p y" stays one argument; the spec is added unquoted.
    EXPECT_EQ(InstallSpecCommand("/p y", "a==1"), "\"/p y\" -m pip install --upgrade --no-deps --force-reinstall a==1");
    EXPECT_EQ(UninstallCommand("/py", "a"), "\"/py\" -m pip uninstall -y a");
    EXPECT_EQ(EditableInstallCommand("/py", "/src/lib", ""), "\"/py\" -m pip install -e \"/src/lib\"");
    EXPECT_EQ(EditableInstallCommand("/py", "/src/lib", "test"), "\"/py\" -m pip install -e \"/src/lib[test]\"");
    // With the flag set, the last component, a setup.py file, is removed; with it clear, the path
    // is kept as given.
    EXPECT_EQ(EditableFolderOf("C:\\src\\mylib\\setup.py", true), "C:\\src\\mylib");
    EXPECT_EQ(EditableFolderOf("/src/mylib", false), "/src/mylib");
}

TEST(ModulePackages, MapsImportNamesToDistributions) {
    ModulePackages table;
    // Each line is an import name, "=" and a distribution; the comment, spaces around "=", a
    // trailing CR and a line without "=" are handled, and "a;b" fails the spec check and is
    // skipped.
    table.Load("# import name = distribution\ncv2=opencv-python\r\nPIL = Pillow\nbad=a;b\nnoequals\n");
    EXPECT_EQ(table.PackageFor("cv2"), "opencv-python");
    EXPECT_EQ(table.PackageFor("PIL.Image"), "Pillow");  // the top-level module decides
    EXPECT_EQ(table.PackageFor("bad"), "bad");            // an unsafe entry is not taken
    EXPECT_EQ(table.PackageFor("requests"), "requests");
}

TEST(CudaPath, EntriesNamingCudaAreReplaced) {
    // The CUDA entry in the middle is removed, and the bin, libnvvp and CUPTI folders under the
    // given root are appended at the end, joined with the given separator characters.
    std::string once = RebuildCudaSearchPath("C:\\A;D:\\CUDA\\11.7\\bin;E:\\B", "D:\\CUDA\\12.1", ';', '\\');
    EXPECT_EQ(once, "C:\\A;E:\\B;D:\\CUDA\\12.1\\bin;D:\\CUDA\\12.1\\libnvvp;D:\\CUDA\\12.1\\extras\\CUPTI\\lib64");
    EXPECT_EQ(RebuildCudaSearchPath(once.c_str(), "D:\\CUDA\\12.1", ';', '\\'), once);  // applying twice changes nothing
    // A trailing empty entry is dropped too, and the ':' and '/' form works the same way.
    EXPECT_EQ(RebuildCudaSearchPath("/usr/bin:/opt/cuda/bin:", "/opt/cuda-12", ':', '/'),
              "/usr/bin:/opt/cuda-12/bin:/opt/cuda-12/libnvvp:/opt/cuda-12/extras/CUPTI/lib64");
}

TEST(Measurements, SizesFollowTheFolderWalk) {
    SitePackages site;
    // 5000 + 2000 bytes below numpy; the "$" folder is skipped.
    EXPECT_EQ(LibrarySizeKb(site.Site("numpy")), 8u);
    EXPECT_EQ(LibrarySizeKb(site.Site("six")), 1u);  // no folder: 1, plus six.py's 6 bytes / 1000
    EXPECT_EQ(LibrarySizeKb(site.Site("absent")), 1u);
    // With time left, the walk counts a.so's 5000 bytes and b.py's 2000, giving 7000; the "$skip"
    // folder's 9000 bytes stay out.
    EXPECT_EQ(FolderBytes(site.Site("numpy"), 16000), 7000u);
    EXPECT_EQ(FolderBytes(site.Site("numpy"), -1), 2000u);  // past the deadline no subfolder is entered
}

TEST(Measurements, FilesRoundTripIntoTheInventory) {
    auto inventory = std::make_unique<Inventory>();
    inventory->AddBuiltIns({"numpy", "cv2", "numpy"});
    // SnapshotInventory keeps the inventory's order, duplicates included, and the text pairs each
    // name with its figure as "name:value" lines ending in CR LF.
    std::vector<MeasuredLibrary> libraries = SnapshotInventory(*inventory);
    std::string text = MeasurementFileText(libraries, {31000, 12, 31000});
    EXPECT_EQ(text, "numpy:31000\r\ncv2:12\r\nnumpy:31000\r\n");
    ApplyMeasurementFile(text.c_str(), MeasureField::Size, inventory.get());
    EXPECT_EQ((*inventory)[0].sizeKb, 31000u);
    EXPECT_EQ((*inventory)[2].sizeKb, 31000u);  // sizes go to every entry of the name
    // The line without a colon is skipped and the lines after it are still read.
    ApplyMeasurementFile("numpy:40\r\nbroken line\r\ncv2:7\r\n", MeasureField::LoadTime, inventory.get());
    EXPECT_EQ((*inventory)[0].loadTimeMs, 40u);
    EXPECT_EQ((*inventory)[2].loadTimeMs, 0u);  // load times go to the first only
    EXPECT_EQ((*inventory)[1].loadTimeMs, 7u);
}

TEST(Measurements, AFailedImportShowsTwoMilliseconds) {
    // Output holding a traceback gives 2 whatever time was measured; otherwise the milliseconds
    // are rounded, 41.7 becoming 42.
    EXPECT_EQ(LoadTimeFigure("Traceback (most recent call last):\n  ImportError", 250.0), 2u);
    EXPECT_EQ(LoadTimeFigure("", 41.7), 42u);
}

}  // namespace
