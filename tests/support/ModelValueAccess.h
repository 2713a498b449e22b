#pragma once

#include "core/PluginProcessor.h"

// The model value of `index` (0 to 80) as the processor holds it, for comparing the live model with a
// snapshot.
inline float modelValue (PluginProcessor& p, int index)
{
    if (index < 65)
        return p.bandModelValues[(size_t) index].load();

    const PluginProcessor::Field* const tapeFields[] = {
        &p.modelWowDepth,    &p.modelFlutterDepth, &p.modelTapeEngineOn,   &p.modelStereoStageOn,  &p.modelFilterMode,
        &p.modelEngineDrive, &p.modelCascadeOn,    &p.modelShelfStep,      &p.modelCascadeGroupOn, &p.modelStage74On,
        &p.modelShaperA,     &p.modelShaperB,      &p.modelSaturatorDrive, &p.modelWidthDb,        &p.modelWidthPost,
        &p.modelWidthFollowsLevel,
    };
    return tapeFields[index - 65]->load();
}
