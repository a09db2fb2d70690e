/*
 * Builds the manual by handing one list to four part functions, whose call order sets the article
 * order.
 */
#include "help/manual/OperatorManual.h"

namespace qv {

QList<HelpArticle> buildOperatorManual() {
    QList<HelpArticle> articles;
    articles.reserve(52);
    manual::addStartAndBoard(articles);
    manual::addPlaybackAndFiles(articles);
    manual::addEditorsAndDevices(articles);
    manual::addKeyboardAndReference(articles);
    return articles;
}

} // namespace qv
