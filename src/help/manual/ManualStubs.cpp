/*
 * Defines three catalog parts that leave the list unchanged.
 */
#include "help/manual/OperatorManual.h"
namespace qv::manual {
void addPlaybackAndFiles(QList<HelpArticle>&) {}
void addEditorsAndDevices(QList<HelpArticle>&) {}
void addKeyboardAndReference(QList<HelpArticle>&) {}
}
