/*
 * MakerLabel is true only when the distribution label equals the built-in maker label.
 */
#include "state/program_state.h"

#include "build_settings.h"

bool ChampionsStatus::MakerLabel() const {
    return DistributionLabel == QLatin1String(kMakerLabel);
}
