#pragma once
// This test binary's disabled tests, run in a process of their own: a Qt process has one platform, so a
// test of another screen or another desktop runs its checks in a child given that platform, and its
// parent judges the child's outcome.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace qv::test {

/// Runs the disabled tests of this binary that `filter` names in a child process whose environment is this
/// one's with `env` over it, for at most `ms`: success when exactly `count` tests ran and passed; else the
/// child's output.
inline ::testing::AssertionResult runDisabledTestsInChild(const QString& filter, const QProcessEnvironment& env,
                                                          int count, int ms) {
    QProcess child;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForFinished(ms)) {
        child.kill();
        child.waitForFinished(5000);
        return ::testing::AssertionFailure() << "the child did not end within " << ms << " ms:\n"
                                             << child.readAll().toStdString();
    }
    const QString output = QString::fromUtf8(child.readAll());
    const QString passed = QStringLiteral("[  PASSED  ] %1 test%2.").arg(count).arg(count == 1 ? "" : "s");
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains(passed))
        return ::testing::AssertionFailure() << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace qv::test
