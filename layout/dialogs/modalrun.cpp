#include "modalrun.h"

namespace layoutdialogs {
namespace {
ModalRunner& runner()
{
    static ModalRunner r;
    return r;
}
}  // namespace

void SetModalRunner(ModalRunner r) { runner() = std::move(r); }

void RunModal(QDialog& dialog)
{
    if (runner()) {
        runner()(dialog);
        return;
    }
    dialog.exec();
}

}  // namespace layoutdialogs
