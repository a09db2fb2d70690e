// Writes the workspace reader's seeds into the folder given: small workspaces in both forms and the
// crafted files the importer's tests use (cycles, shared references, deep groups, truncated and absurd
// tables, path-like cue names).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/QLabArchive.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("workspace.bplist", qv::test::audioWorkspace(5, qv::test::PlistForm::binary));
    write("workspace.xml", qv::test::audioWorkspace(5, qv::test::PlistForm::xml));
    write("nested.bplist", qv::test::deeplyNested(qv::test::PlistForm::binary, 600));
    write("nested.xml", qv::test::deeplyNested(qv::test::PlistForm::xml, 600));
    for (const auto& crafted : qv::test::craftedWorkspaces())
        write(crafted.label + ".plist", crafted.bytes);
    return 0;
}
