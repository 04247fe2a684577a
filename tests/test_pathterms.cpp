/*
 * Runs the path functions over tables of inputs and expected results. The tests create no files,
 * so the rules are checked as pure text. Some functions are tested as a chain, because callers
 * need them to agree: FileTaskTarget feeds FolderOfTarget, and FolderTaskName feeds TreeFolder,
 * whose result EntryTarget then extends.
 */
#include <gtest/gtest.h>

#include "app/PathTerms.h"

TEST(PathTerms, TrailingBackslashIsAddedOnlyWhereMissing)
{
    EXPECT_EQ(WithTrailingBackslash("C:\\Dl"), "C:\\Dl\\");
    EXPECT_EQ(WithTrailingBackslash("C:\\Dl\\"), "C:\\Dl\\");
    // An empty folder becomes a lone backslash, which Windows reads as the root of the current
    // drive. Code that wants an empty folder to stay empty must test for it first.
    EXPECT_EQ(WithTrailingBackslash(""), "\\");
    EXPECT_EQ(WithoutTrailingBackslash("Pics\\"), "Pics");
    // only one is taken off
    EXPECT_EQ(WithoutTrailingBackslash("Pics\\\\"), "Pics\\");
    // There is no last character to look at here, so the empty case must be handled before one is
    // read.
    EXPECT_EQ(WithoutTrailingBackslash(""), "");
}

TEST(PathTerms, FileNamePartFollowsTheLastBackslashOrColon)
{
    struct Case { const char* path; const char* name; };
    // Whichever separator comes last decides: in the final case that is the colon after z, behind
    // the last backslash. A path that ends in a separator has an empty name.
    for (const Case& c : {Case{"\\\\srv\\share\\a.zip", "a.zip"}, Case{"C:a.zip", "a.zip"}, Case{"a.zip", "a.zip"},
                          Case{"C:\\Dl\\", ""}, Case{"C:", ""}, Case{"C:\\x:y\\z:w", "w"}}) {
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    }
}

TEST(PathTerms, FileTaskTargetJoinsFolderAndNameWithOneBackslash)
{
    struct Case { const char* folder; const char* rename; const char* source; const char* target; const char* tested; };
    for (const Case& c : {
             Case{"C:\\Dl", "", "\\\\srv\\share\\a.zip", "C:\\Dl\\a.zip", "C:\\Dl"},
             Case{"C:\\Dl\\", "", "\\\\srv\\share\\a.zip", "C:\\Dl\\a.zip", "C:\\Dl"},
             Case{"C:\\Dl", "b.zip", "\\\\srv\\share\\a.zip", "C:\\Dl\\b.zip", "C:\\Dl"},
             // a new name with a folder in it makes that folder the one to test and create
             Case{"C:\\Dl", "sub\\b.zip", "\\\\srv\\share\\a.zip", "C:\\Dl\\sub\\b.zip", "C:\\Dl\\sub"},
             Case{"D:\\New", "", "\\\\srv\\share\\a.zip", "D:\\New\\a.zip", "D:\\New"},
             // the destination as typed: no normalising of a doubled separator
             Case{"C:\\\\", "", "C:\\a.txt", "C:\\\\a.txt", "C:\\"},
         }) {
        std::string target = FileTaskTarget(c.folder, c.rename, c.source);
        EXPECT_EQ(target, c.target) << c.folder << " + " << c.rename;
        // The folder is taken from the finished target, not from the typed destination. That is
        // how "sub\b.zip" leads to the folder "C:\Dl\sub", and how a doubled backslash loses only
        // its last one.
        EXPECT_EQ(FolderOfTarget(target), c.tested) << target;
    }
}

TEST(PathTerms, FolderForTheOpenCommandsKeepsTheRootBackslash)
{
    struct Case { const char* path; const char* folder; };
    // The root keeps its backslash because "C:" alone means the current folder of that drive, not
    // its root.
    for (const Case& c : {Case{"C:\\a.txt", "C:\\"}, Case{"C:\\Dl\\a.txt", "C:\\Dl"},
                          Case{"\\\\srv\\share\\a.zip", "\\\\srv\\share"}, Case{"a.txt", ""}}) {
        EXPECT_EQ(OpenCommandFolder(c.path), c.folder) << c.path;
    }
}

TEST(PathTerms, OpenDialogFolderStopsAtTheLastBackslashOrDriveColon)
{
    struct Case { const char* text; const char* folder; };
    // A drive colon also ends the folder here, so "C:a.txt" gives "C:". A text that already ends
    // in a backslash counts as a folder and only loses that backslash.
    for (const Case& c : {Case{"C:\\a.txt", "C:\\"}, Case{"C:\\Dl\\a.txt", "C:\\Dl"}, Case{"C:a.txt", "C:"},
                          Case{"\\\\srv\\share\\a.zip", "\\\\srv\\share"}, Case{"a.txt", ""}, Case{"", ""},
                          Case{"C:\\Dl\\", "C:\\Dl"}}) {
        EXPECT_EQ(OpenDialogFolder(c.text), c.folder) << c.text;
    }
}

TEST(PathTerms, FolderTaskTargetsFollowTheTreeFolder)
{
    struct Case {
        const char* source; const char* dest; const char* rename; const char* tree;
        const char* entry; const char* target;
    };
    for (const Case& c : {
             Case{"\\\\srv\\share\\Photos", "E:\\Back", "", "E:\\Back\\Photos\\",
                  "\\\\srv\\share\\Photos\\2020\\a.jpg", "E:\\Back\\Photos\\2020\\a.jpg"},
             Case{"\\\\srv\\share\\Photos", "E:\\Back\\", "Pics\\", "E:\\Back\\Pics\\",
                  "\\\\srv\\share\\Photos\\Empty\\", "E:\\Back\\Pics\\Empty\\"},
             Case{"\\\\srv\\share\\Photos", "E:\\Back", "Pics", "E:\\Back\\Pics\\",
                  "\\\\srv\\share\\Photos\\a.jpg", "E:\\Back\\Pics\\a.jpg"},
             Case{"\\\\srv\\share\\Photos", "E:\\Back", "Old\\Pics", "E:\\Back\\Old\\Pics\\",
                  "\\\\srv\\share\\Photos\\a.jpg", "E:\\Back\\Old\\Pics\\a.jpg"},
             // a root source has no folder name; its entries carry the separator twice
             Case{"C:\\", "E:\\Back", "", "E:\\Back\\", "C:\\\\a.txt", "E:\\Back\\\\a.txt"},
             Case{"Photos", "E:\\Back", "", "E:\\Back\\Photos\\", "Photos\\a.jpg", "E:\\Back\\Photos\\a.jpg"},
         }) {
        std::string tree = TreeFolder(c.dest, FolderTaskName(c.source, c.rename));
        EXPECT_EQ(tree, c.tree) << c.source << " -> " << c.dest << " as " << c.rename;
        // The part of the entry behind the source and one separator is appended to the tree
        // folder: "Photos\2020\a.jpg" leaves "2020\a.jpg". A source of "C:\" already ends in the
        // separator, so the second backslash of the entry stays in the target.
        EXPECT_EQ(EntryTarget(c.entry, c.source, tree), c.target) << c.entry;
    }
}

TEST(PathTerms, IntoItselfLooksForTheSourceAnywhereInTheDestinationIgnoringCase)
{
    struct Case { const char* source; const char* dest; bool refused; };
    // This is a search in the text, not a comparison of folders: "C:\Data" is also found inside
    // "C:\Database". The other direction is allowed, because the longer source "C:\Data\Sub" does
    // not occur in "C:\Data".
    for (const Case& c : {Case{"C:\\Data", "C:\\Data", true}, Case{"C:\\Data", "c:\\data\\Copy", true},
                          Case{"C:\\Data", "C:\\Database", true}, Case{"C:\\Data", "D:\\Copy", false},
                          Case{"C:\\Data", "E:\\Back\\C:\\Data", true}, Case{"C:\\Data\\Sub", "C:\\Data", false},
                          // accented letters are upper-cased by the locale's rules (code page 1252 here)
                          Case{"C:\\\xe9t\xe9", "C:\\\xc9T\xc9\\x", true}}) {
        EXPECT_EQ(CopiesIntoItself(c.source, c.dest), c.refused) << c.source << " into " << c.dest;
    }
}
