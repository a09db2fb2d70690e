#pragma once
// The operator manual's articles, written as constant data in four parts that follow each other in
// catalog order. Only HelpCatalog calls these, once.
#include "help/HelpModel.h"

namespace qv {

QList<HelpArticle> buildOperatorManual();

namespace manual {
void addStartAndBoard(QList<HelpArticle>& articles);     // home … broadcast-panel
void addPlaybackAndFiles(QList<HelpArticle>& articles);  // playback-modes … updates-sparkle
void addEditorsAndDevices(QList<HelpArticle>& articles); // aem-overview … remote-control
void addKeyboardAndReference(QList<HelpArticle>& articles); // keyboard-cheatsheet … ref-log
} // namespace manual

} // namespace qv
