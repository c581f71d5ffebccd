// The disease classification's data file (icdview), then the searches.
#include "fuzzsupport.h"

#include "readers/model/classification.h"
#include "readers/model/readertree.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // QBuffer reads from a QByteArray it points to, so the input is copied into one that lives as
    // long as the buffer.
    QByteArray bytes = Fuzz::input(data, size).toByteArray();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReaderTree tree;
    LoadClassification(tree, &in);
    // The search runs once with a fixed Cyrillic fragment, whatever the loaded tree holds.
    tree.findContaining(QStringLiteral("бол"));
    // At most 256 nodes are visited, which bounds each input's time.
    for (int i = 0; i < tree.nodeCount() && i < 256; ++i) {
        tree.level(i);
        tree.data(tree.indexOf(i));
        tree.parent(tree.indexOf(i));
    }
    return 0;
}
