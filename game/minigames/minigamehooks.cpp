#include "game/minigames/minigamehooks.h"

#include "core/files/log.h"
#include "game/menus/diaryopenparams.h"
#include "game/menus/screenhandover.h"
#include "game/play/maingame.h"

namespace {

TMiniGameTutorFactory& TutorFactory() {
  static TMiniGameTutorFactory factory;
  return factory;
}

MiniGameRoutes_t* installedRoutes = nullptr;

}  // namespace

void SetMiniGameTutorFactory(TMiniGameTutorFactory factory) { TutorFactory() = std::move(factory); }

std::unique_ptr<MiniGameTutor_t> CreateMiniGameTutor(TWindow* window, MiniGameTutorListener_t* listener,
                                                     const TiXmlElement* element, const TSharedString& name) {
  std::unique_ptr<MiniGameTutor_t> tutor;
  if (TutorFactory()) tutor = TutorFactory()(window, listener, element, name);
  if (!tutor) tutor = std::make_unique<MiniGameTutor_t>();
  return tutor;
}

void MiniGameRoutes_t::SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                                    const TSharedString& background) {
  ::SwitchScreen(window, popName, script, background);
}

bool MiniGameRoutes_t::StartLocationGame(TWindow* window, const TSharedString& popName,
                                         const TSharedString& background) {
  return ::StartLocationGame(window, popName, background);
}

void MiniGameRoutes_t::SetDiaryOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                                          const TSharedString& revealPage) {
  ::SetDiaryOpenParams(windowToPop, nextPage, revealPage);
}

void MiniGameRoutes_t::SetGameFinMsgId(const TSharedString& label) { ::SetGameFinMsgId(label); }

MiniGameRoutes_t& GetMiniGameRoutes() {
  static MiniGameRoutes_t fallback;
  return installedRoutes ? *installedRoutes : fallback;
}

void SetMiniGameRoutes(MiniGameRoutes_t* routes) { installedRoutes = routes; }
