#pragma once
// Registers the presentation's templates with the engine: the registry object "GlobalObject"
// and the effect templates it names (construction and destruction clips in one and two cells'
// width, the collect clip, the neighbour level change, the floating reward and refill texts and
// the build error flash), and the map's characters.
namespace vh {
class Engine;
}

namespace vh::presentation {

void registerPresentationTemplates(Engine& engine);

}  // namespace vh::presentation
