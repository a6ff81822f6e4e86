// The filter-preset room: the table built at launch.
#include "app/memory/FilterPresetController.h"

namespace vm {

void FilterPresetController::setupPresetDictionary() { presetDictionary.setupPresetDictionary(); }

}  // namespace vm
