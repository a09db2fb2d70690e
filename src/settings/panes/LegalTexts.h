#pragma once
// The product's legal and notice texts, fixed in the program and shown verbatim by the Legal pane, and
// the publisher's contact details the Legal and About panes share. No real person, address or web site:
// the contact uses the reserved ".example" domain until the publisher names its own.
#include <QString>

namespace qv::legal {

inline const QString kProduct = QStringLiteral("Quorvales");
inline const QString kPublisher = QStringLiteral("the Quorvales project");
inline const QString kSupportEmail = QStringLiteral("support@quorvales.example");
inline const QString kWebSite = QStringLiteral("quorvales.example");

QString effectiveNote();
QString termsOfUse();
QString privacyPolicy();
QString liveEventDisclaimer();
QString stockAudioAndThirdParties();
QString audioRecording();
QString contact();

} // namespace qv::legal
