// The Legal and About panes: the scrolling texts stay within their heights, the legal texts can be
// selected (the note and the About texts cannot), the contact keeps its natural width, and the About card
// shows the installed version.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "PanesRig.h"
#include "settings/panes/AboutPane.h"
#include "settings/panes/LegalPane.h"
#include "settings/panes/LegalTexts.h"

using namespace qv;

namespace {

struct LegalAboutTest : test::PaneFixture {
    void SetUp() override {} // no store: the panes read none
};

bool selectable(const QLabel* label) { return label->textInteractionFlags() & Qt::TextSelectableByMouse; }

} // namespace

TEST_F(LegalAboutTest, LegalTextsScrollWithinTheirCardsAndCanBeSelected) {
    showPane(new LegalPane);
    savePng("legal_pane");
    struct Row {
        const char* name;
        LegalPane::ScrollLimits limits;
        const char* heading;
    };
    const std::vector<Row> rows{
        {"termsText", LegalPane::kTermsLimits, "TERMS OF USE"},
        {"privacyText", LegalPane::kPrivacyLimits, "PRIVACY POLICY"},
        {"disclaimerText", LegalPane::kDisclaimerLimits, "LIVE EVENT & PROFESSIONAL USE DISCLAIMER"},
        {"thirdPartyText", LegalPane::kThirdPartyLimits, "PUBLISHER AND PLATFORM"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* scroll = control<QScrollArea>(r.name);
        EXPECT_GE(scroll->height(), r.limits.minHeight);
        EXPECT_LE(scroll->height(), r.limits.maxHeight);
        auto* text = qobject_cast<QLabel*>(scroll->widget());
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().startsWith(r.heading));
        EXPECT_TRUE(selectable(text));
        // Every one of these texts is longer than its view, so it scrolls inside the card.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    }
    EXPECT_TRUE(selectable(control<QLabel>("recordingText")));
    EXPECT_TRUE(selectable(control<QLabel>("contactText")));
    EXPECT_FALSE(selectable(control<QLabel>("legalNote")));

    // The contact keeps its natural width; the recording notice spans the card.
    auto* contact = control<QLabel>("contactText");
    auto* recording = control<QLabel>("recordingText");
    EXPECT_EQ(contact->width(), contact->sizeHint().width());
    EXPECT_GT(recording->width(), contact->width());
    EXPECT_TRUE(contact->text().contains("Settings → Legal"));
}

TEST_F(LegalAboutTest, NoTextNamesARealWebSiteOrMailDomain) {
    const QStringList texts{legal::effectiveNote(),
                            legal::termsOfUse(),
                            legal::privacyPolicy(),
                            legal::liveEventDisclaimer(),
                            legal::stockAudioAndThirdParties(),
                            legal::audioRecording(),
                            legal::contact()};
    const QRegularExpression address(R"([A-Za-z0-9-]+\.(com|org|net|io|app|de|co|us|uk)\b)");
    for (const QString& text : texts)
        EXPECT_FALSE(address.match(text).hasMatch()) << text.left(40).toStdString();
}

TEST_F(LegalAboutTest, AboutShowsTheInstalledVersionAndTheContact) {
    struct Row {
        QString appVersion;
        QString shown;
    };
    const QString before = QCoreApplication::applicationVersion();
    for (const Row& r : {Row{"", QStringLiteral(QV_TEST_PROJECT_VERSION)}, Row{"2.4.1", "2.4.1"}}) {
        SCOPED_TRACE(r.appVersion.toStdString());
        QCoreApplication::setApplicationVersion(r.appVersion);
        showPane(new AboutPane);
        EXPECT_EQ(control<QLabel>("aboutVersion")->text(),
                  "Version " + r.shown + " Beta · Public beta · Settings → Legal for Terms & Privacy");
        EXPECT_EQ(control<QLabel>("aboutContact")->text(), legal::kSupportEmail + " · " + legal::kWebSite);
        for (auto* label : pane->findChildren<QLabel*>())
            EXPECT_FALSE(selectable(label)) << label->text().toStdString();
        if (r.appVersion == "2.4.1") savePng("about_pane");
    }
    QCoreApplication::setApplicationVersion(before);
}
