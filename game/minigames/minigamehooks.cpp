#include "game/minigames/minigamehooks.h"

#include "core/files/log.h"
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

void MiniGameRoutes_t::SwitchScreen(TWindow*, const TSharedString& popName, const TSharedString& script,
                                    const TSharedString&) {
  LogPrintf("ERROR: no screen hand-over to leave %s for %s", popName.CStr(), script.CStr());
}

bool MiniGameRoutes_t::StartLocationGame(TWindow*, const TSharedString&, const TSharedString&) { return false; }

void MiniGameRoutes_t::SetDiaryOpenParams(const TSharedString&, const TSharedString&, const TSharedString&) {}

void MiniGameRoutes_t::SetGameFinMsgId(const TSharedString& label) { ::SetGameFinMsgId(label); }

MiniGameRoutes_t& GetMiniGameRoutes() {
  static MiniGameRoutes_t fallback;
  return installedRoutes ? *installedRoutes : fallback;
}

void SetMiniGameRoutes(MiniGameRoutes_t* routes) { installedRoutes = routes; }
