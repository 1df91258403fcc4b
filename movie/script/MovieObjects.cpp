#include "movie/script/MovieObjects.h"

#include "movie/script/BitmapDataObject.h"
#include "movie/script/ClipCompositingProperties.h"
#include "movie/script/ColorObject.h"
#include "movie/script/ContextMenuObjects.h"
#include "movie/script/DisplayFilters.h"
#include "movie/script/FilterObjects.h"
#include "movie/script/PrintJobObject.h"
#include "movie/script/ScalingGridProperty.h"
#include "movie/script/SoundObject.h"
#include "movie/script/StageObject.h"
#include "movie/script/SystemObject.h"
#include "movie/script/TransformObject.h"

namespace movie::script {

void installMovieObjects(Machine& machine)
{
    using Installer = void (*)(Machine&);
    static constexpr Installer kParts[] = {
        installSound, installColor, installStage, installSystem, installContextMenus, installPrintJob,
        installTransform, installClipCompositing, installBitmapData, installFilterClasses, installDisplayFilters,
        installScalingGrid,
    };
    for (const Installer install : kParts)
        install(machine);
}

}
