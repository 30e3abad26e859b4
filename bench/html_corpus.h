#pragma once

#include <QDir>
#include <QString>

// The folder of HTML mails the benchmarks read: VONTARI_HTML_CORPUS (any folder of .html files), else the
// html-mail folder of the external corpora named by VONTARI_CORPORA_DIR, else the project's own test mails
// (VONTARI_BENCH_HTML_CORPUS, set by the build).
inline QString benchHtmlCorpusDir()
{
    if (!qEnvironmentVariableIsEmpty("VONTARI_HTML_CORPUS"))
        return qEnvironmentVariable("VONTARI_HTML_CORPUS");
    if (!qEnvironmentVariableIsEmpty("VONTARI_CORPORA_DIR"))
        return QDir(qEnvironmentVariable("VONTARI_CORPORA_DIR")).filePath(QStringLiteral("html-mail"));
    return QStringLiteral(VONTARI_BENCH_HTML_CORPUS);
}
