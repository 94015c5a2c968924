#pragma once

#include <QTextDocument>

// A document that shows only its own text: it loads no picture, style sheet
// or other resource that its HTML names. The summary page shows a file from
// the root, which every account may write, and a name there could otherwise
// lead to any file of the host, a pipe that never answers included.
class SelfContainedDocument : public QTextDocument
{
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
