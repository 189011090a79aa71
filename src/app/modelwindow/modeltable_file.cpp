// The model file of the model window: writing and reading it.
#include "app/modelwindow/modeltable.h"

namespace quorvel {

bool ModelTable::SaveModel(const QString&)
{
    return false;
}

bool ModelTable::OpenModel(const QString&)
{
    return false;
}

} // namespace quorvel
