// The desktop registration `make run` installs: a valid launcher entry that opens a show passed to it,
// and the ".quorvale" document type, both in the user's own share folder and known to the desktop's
// caches afterwards.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "FilesRig.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "support/TestFiles.h"

using namespace qv;
using namespace qv::filestest;

namespace {

struct Run {
    int exitCode = -1;
    std::string output;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

} // namespace

TEST(DesktopIntegration, TheLauncherAndTheShowTypeAreRegisteredForTheUserOnly) {
    test::TempFolder home;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.remove("XDG_DATA_HOME");
    const auto program = home / "my build" / "quorvales";

    const auto installed = run(QStringLiteral(QV_SOURCE_DIR "/scripts/install-desktop.sh"),
                               {QString::fromStdString(program.string())}, env);
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    const auto share = home / ".local" / "share";
    EXPECT_EQ(names(home.path()), (std::vector<std::string>{".local"})) << "nothing else in the home folder";
    const auto entry = share / "applications" / "quorvales.desktop";
    const std::string text = readText(entry);
    EXPECT_NE(text.find("\nExec=\"" + program.string() + "\" %f\n"), std::string::npos) << text;
    const std::string mime(ShowDocumentFormat::mimeType);
    EXPECT_NE(text.find("\nMimeType=" + mime + ";\n"), std::string::npos) << text;

    const auto valid = run("desktop-file-validate", {QString::fromStdString(entry.string())}, env);
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    EXPECT_EQ(valid.output, "");

    // The desktop's caches: the type is known by its extension, and the program handles it.
    EXPECT_NE(
        readText(share / "mime" / "globs2").find(mime + ":*." + std::string(ShowDocumentFormat::documentExtension)),
        std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(share / "mime" / (mime + ".xml")));
    EXPECT_NE(readText(share / "applications" / "mimeinfo.cache").find(mime + "=quorvales.desktop;"),
              std::string::npos);

    // Installing again replaces the entry in place.
    const auto again = run(QStringLiteral(QV_SOURCE_DIR "/scripts/install-desktop.sh"),
                           {QString::fromStdString(program.string())}, env);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(readText(entry), text);
    EXPECT_EQ(names(share / "applications"), (std::vector<std::string>{"mimeinfo.cache", "quorvales.desktop"}));
}
