#pragma once

// Makes the explorer's resources (resources/veltrane.qrc) readable; for
// embeddedFile().
void registerVeltraneIcons();
