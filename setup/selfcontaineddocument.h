#pragma once

#include <QTextDocument>

// A document that shows only its own text: it loads no picture, style sheet
// or other resource that its HTML names, and draws a picture as nothing (Qt's
// own picture handler would load a picture that the document refuses from
// the file of its name itself). The summary page shows a file from the root,
// which every account may write, and a name there could otherwise lead to any
// file of the host, a pipe that never answers included.
class SelfContainedDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit SelfContainedDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
