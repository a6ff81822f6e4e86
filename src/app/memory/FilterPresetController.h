#pragma once
// The filter presets of the slice panels: the table built at launch, which the panels read by
// reference (each panel shows its slice's preset itself). Main thread only.
#include "app/memory/FilterPresets.h"

namespace vm {

class FilterPresetController {
public:
    void setupPresetDictionary();

    PresetDictionary presetDictionary;
};

}  // namespace vm
