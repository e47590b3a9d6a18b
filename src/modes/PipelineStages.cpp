/*
 * Maps each stage to its status-line text, kept untranslated until shown; the stages with no text
 * of their own map to null.
 */
#include "PipelineStages.h"

#include "translation/translation.h"

#include <array>

namespace {

constexpr std::array<const char16_t *, kStageCount> kTexts{
    TranslateLater(u"Building file list..."),
    TranslateLater(u"Building Largest Files list..."),
    nullptr,
    TranslateLater(u"Populating Largest Files UI..."),
    TranslateLater(u"Building folders tree..."),
    TranslateLater(u"Building duplicates..."),
    nullptr,
    TranslateLater(u"Populating folders UI..."),
    TranslateLater(u"Building folders/files tree..."),
    TranslateLater(u"Populating extensions..."),
};

} // namespace

const char16_t *StageText(TStage stage)
{
    // The array is indexed by the enum's value, so its entries must stay in the enum's order.
    return kTexts[size_t(stage)];
}
