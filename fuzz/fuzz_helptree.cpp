// The analysis help: an RTF document whose bracketed lines make a topic tree;
// every topic's range is copied out of the document.
#include "fuzzsupport.h"

#include "analysis/model/helptree.h"

#include <QTextDocumentFragment>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    THelpTree tree;
    if (!tree.LoadHelpTree(Fuzz::input(data, size)))
        return 0;
    tree.Children(-1);
    for (int n = 0; n < tree.Count() && n < 256; ++n)
        tree.Topic(n).toPlainText();
    return 0;
}
