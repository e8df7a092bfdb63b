/*
 * Holds the Lua window library as one raw string and hands it out as a view. The script defines
 * the message, alignment and state constants and the globals that hold queues and close
 * bookkeeping. It also defines the description helpers and the waiting machinery. WaitForMessage
 * takes from gMessageQueue, or yields through HandleGetMessage, then runs any command it is handed
 * on a call thread. FollowCall walks that thread through its waits, parks a command that waits for
 * a close in gParkedCalls, and ends the thread with _EndCallThread.
 */
#include "core/script/windowlibrary.h"

namespace {

// GetTag looks up a key in the given table, then in gCurrentDefaultStyle, then up the parent
// links, and gives up at depth 64, so a cyclic style chain returns nil. WaitForMessage removes
// from the end of gMessageQueue, so the most recently queued message comes out first. Pause puts
// back every message it takes, except a key press that ends it. DistributeX(3) with gDialogWidth
// 400 gives 100, 200 and 300. WaitForCloseMessage marks the closes of other awaited dialogs in
// gClosedWindows, so a wait that starts later returns at once.
constexpr std::string_view kWindowLibraryLua = R"LUA(
LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8
kPush = 0
kToggle = 1
kRadio = 2
kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter

kGeneric = 0
kCloseWindow = 1
kDefaultAction = 2
kButtonPress = 3
kPressAnyKey = 4
kQuitNow = 5
kModalClosed = 6
kTextEditChanged = 7
kCommandOnly = 8
kSliderValChanged = 9
kSliderMouseUp = 10
kSliderPageUp = 11
kSliderPageDown = 12
kUserMessageBase = 1000

kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"
kCheatMode = "cheatmode"
kComputerId = "computerid"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
gAwaitedClose = {}
gParkedCalls = {}

-- A style chain longer than this is taken to be a cycle.
local kMaxStyleDepth = 64

function Color( r, g, b, a )
  if a == nil then a = 255 end
  return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor( r, g, b, a )
  if a == nil then a = 1 end
  return { r, g, b, a }
end

function Push( x )
  table.insert( gParent, 1, x )
end

function Pop()
  table.remove( gParent, 1 )
end

function DoDialogCommand( i, f )
  if type( f ) == "function" then f() end
end

-- The children of a description, built with the description's own default
-- style in force only while they are built.
local function MakeChildren( t )
  local style = gCurrentDefaultStyle
  table.foreachi( t, DoDialogCommand )
  gCurrentDefaultStyle = style
end

function MakeDialog( t )
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= "" then SetWindowName( t.name ) end
  table.foreachi( t, DoDialogCommand )
  typename = t.typename
  gCurrentDefaultStyle = style
  if typename then PostCreate( t, typename ) end
end

-- A description whose type makes no window adds its children to the
-- enclosing window and leaves that window's name and stack place alone.
function DoWindow( t )
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  if GenericCreate( t ) then
    MakeDialog( t )
    PopWindow()
  else
    MakeChildren( t )
  end
end

function Creating( typename, t )
end

function SetBeginGroup()
  gBeginGroup = 1
end

function BeginGroup()
  return function() SetBeginGroup() end
end

function GetTag( t, key, depth )
  if type( t ) ~= "table" then return nil end
  local v = t[ key ]
  if v ~= nil then return v end
  if depth == nil then return GetTag( gCurrentDefaultStyle, key, 1 ) end
  if depth == true then depth = 1 end
  if t.parent and depth < kMaxStyleDepth then return GetTag( t.parent, key, depth + 1 ) end
  return nil
end

function SetDefaultStyle( s )
  gCurrentDefaultStyle = s
end

function SetStyle( s )
  return function() SetDefaultStyle( s ) end
end

function AppendStyle( s )
  return function()
    if s ~= gCurrentDefaultStyle then s.parent = gCurrentDefaultStyle end
    SetDefaultStyle( s )
  end
end

function SetFocus( name )
  RealSetFocus( name )
end

function SetDefault( x )
  return function() end
end

function DistributeX( n )
  local t = {}
  divisor = n + 1
  for i = 1, n do
    d = i / divisor
    t[ i ] = d * gDialogWidth
  end
  return t
end

function DistributeY( n )
  local t = {}
  local div = n + 1
  for i = 1, n do
    t[ i ] = i / div * gDialogHeight
  end
  return t
end

-- A call runs on a coroutine of its own (a call thread), so that an error
-- ends that call alone: raised in the window script's own coroutine, it
-- would end every dialog that waits there. Each time the call waits for a
-- message, the coroutine that follows it waits in its place and hands on
-- what wakes it. A command (a button's, or a call handed over by the
-- program) that waits for a dialog to close is parked instead, and whoever
-- ran it goes on at once: its caller takes no answer from it. The close
-- wakes it where it waits (TakeParkedClose). So a screen opened by the call
-- of the screen before leaves nothing nested behind it, however many follow.
-- A command that fails is logged and ends alone. A yield that is no wait for
-- a message cannot be answered: the call fails with it.
local function FollowCall( thread, command, ok, result )
  while ok and coroutine.status( thread ) ~= "dead" do
    local waits, closeId = _TakeWait( thread )
    if not waits then
      ok, result = false, "it yielded, and only a wait for a message may"
    elseif command and closeId then
      gParkedCalls[ closeId ] = thread
      return true, nil
    else
      _PassWait()
      ok, result = coroutine.resume( thread, coroutine.yield( result ) )
    end
  end
  if not ok and command then _CommandFailed( thread, tostring( result ) ) end
  _EndCallThread( thread )
  return ok, result
end

-- Calls f( a ) on a call thread and answers as pcall does once it has ended.
function CallAlone( f, a )
  local thread = _NewCallThread( function() return f( a ) end )
  return FollowCall( thread, false, coroutine.resume( thread ) )
end

-- A button's command, or a call handed over by the program.
local function RunCommand( c )
  local thread = _NewCallThread( c )
  local ok, result = FollowCall( thread, true, coroutine.resume( thread ) )
  if ok then return result end
end

-- The close of a dialog that a parked call waits for wakes that call: true.
local function TakeParkedClose( m )
  if not m or m.type ~= kModalClosed then return false end
  local parked = gParkedCalls[ m.name ]
  if not parked then return false end
  gParkedCalls[ m.name ] = nil
  FollowCall( parked, true, coroutine.resume( parked, m ) )
  return true
end

-- closeId names the dialog whose close the caller waits for, if any.
function WaitForMessage( timeout, skipQueue, closeId )
  if not skipQueue then
    if table.getn( gMessageQueue ) > 0 then
      local m = table.remove( gMessageQueue )
      if TakeParkedClose( m ) then return nil end
      return m
    end
  end
  local m, c = HandleGetMessage( timeout, closeId )
  if c then
    if type( c ) == "function" then gYieldResult = RunCommand( c ) end
  elseif table.getn( gCommandQueue ) > 0 then
    local q = table.remove( gCommandQueue )
    if type( q ) == "function" then gYieldResult = RunCommand( q ) end
  end
  if TakeParkedClose( m ) then return nil end
  return m
end

-- A dialog that closed before its opener started waiting is not missed; the
-- closes of dialogs nobody waits for are not kept.
function WaitForCloseMessage( id )
  gAwaitedClose[ id ] = true
  while not gClosedWindows[ id ] do
    local m = WaitForMessage( nil, nil, id )
    gLastMessage = m
    if m and m.type == kModalClosed then
      if m.name == id then break end
      if gAwaitedClose[ m.name ] then gClosedWindows[ m.name ] = true end
    end
  end
  gClosedWindows[ id ] = nil
  gAwaitedClose[ id ] = nil
end

-- The dialog of the file, built in the modal window just pushed (named by
-- id). One whose script fails, or that shows no way out, is taken down:
-- KeepDialog logs why, and its opener and the player (with the words the
-- dialog was to tell, when given) hear of it. False when it was taken down.
local function BuildDialog( id, file, fit, words )
  local style = gCurrentDefaultStyle
  local built, failure = CallAlone( ReadFile, file )
  if built then
    if fit then DoFitToChildren() end
  else
    gCurrentDefaultStyle = style
  end
  return KeepDialog( id, file, built and "" or tostring( failure ), words or "" )
end

-- The close of the dialog pushed as id is awaited from now on.
local function PushAwaited( file )
  local id = PushModal( file )
  gAwaitedClose[ id ] = true
  return id
end

local function ForgetAwaited( id )
  gAwaitedClose[ id ] = nil
  gClosedWindows[ id ] = nil
end

function DoModal( file, words )
  local id = PushAwaited( file )
  if not BuildDialog( id, file, true, words ) then
    ForgetAwaited( id )
    return nil
  end
  WaitForCloseMessage( id )
  local v = gReturnValue
  gReturnValue = nil
  return v
end

function DoMainWindow( file )
  PushModal( file )
  local depth = GetWindowDepth()
  ReadFile( file )
  DoFitToChildren()
  while GetWindowDepth() >= depth do
    gLastMessage = WaitForMessage()
  end
end

function ModalReturn( v )
  gReturnValue = v
end

function DisplaySplash( movie, image, duration )
  local id = PushModal( "DisplaySplash" )
  local translate = GetTag( {}, "translate" ) or false
  local allowInput = GetTag( {}, "allowInput" ) or false
  local disableAbort = GetTag( {}, "disableAbort" ) or false
  inMovie = StartMovie( movie, translate, allowInput )
  local endTime = GetTimer() + ( duration or 0 )
  if not inMovie then
    local overlay = GetTag( {}, "splashoverlay" ) or Group( {} )
    if not image then return end
    MakeDialog( { Bitmap{ name = "splashimage", image = image, autoscale = true, overlay } } )
    UpdateWindow()
    Pause( 50 )
    UpdateWindow()
    Pause( 50 )
    if ImageLoaded( "splashimage" ) ~= true then
      PopModal( id )
      return
    end
  end
  while true do
    local m = WaitForMessage( 1 )
    if not inMovie and GetTimer() > endTime then break end
    if m then
      if m.type == kCloseWindow then break end
      if m.type == kModalClosed then
        if m.name == id then break end
        gClosedWindows[ m.name ] = true
      end
      if not disableAbort and m.type == kPressAnyKey then break end
    end
    if inMovie and not IsMoviePlaying() then break end
  end
  if inMovie then StopMovie() end
  PopModal( id )
end

function FlushMessages()
  while HandleGetMessage( 1 ) do end
  gCommandQueue = {}
  gMessageQueue = {}
end

function Yield()
  coroutine.yield()
end

-- Called from here, not through dofile, so that the file's script may wait
-- (open a dialog of its own, say) as the script that reads it may.
function ReadFile( file )
  local chunk, failure = loadfile( "assets/" .. file )
  if not chunk then error( failure, 0 ) end
  return chunk()
end

function CloseWindow( v )
  PostMessage( CreateCloseMessage() )
  if v ~= nil then ModalReturn( v ) end
end

function CustomCreator( x )
end

function GetString( label, a1, a2, a3, a4, a5 )
  return _GetString( label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "" )
end

function SetBitmap( name, image, scale )
  _SetBitmap( name, image, scale or 1 )
end

function PopModal( name )
  DoPopModal( name )
end

function SwapToModal( file )
  ClearModalChildren()
  ReadFile( file )
  DoFitToChildren()
end

function DisplayDialog( t )
  local file = t[ 1 ]
  if file == nil or file == "" then
    DebugOut( "DisplayDialog called with empty script; aborting" )
    return
  end
  local id = PushAwaited( file )
  gDialogTable = t
  if not BuildDialog( id, file, false ) then
    ForgetAwaited( id )
    return nil
  end
  WaitForCloseMessage( id )
  local v = gReturnValue
  gReturnValue = nil
  return v
end

function SelectLayer( n )
  return function() DoSelectLayer( n ) end
end

function Group( t )
  return function() MakeDialog( t ) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

function Pause( ms, anyKeyEnds )
  local endTime = GetTimer() + ms
  while GetTimer() < endTime do
    local m = WaitForMessage( endTime - GetTimer(), true )
    if m then
      if anyKeyEnds and m.type == kPressAnyKey then return end
      table.insert( gMessageQueue, m )
    end
  end
end

function SetState( name, v )
  if v == true then v = 1 elseif v == false then v = 0 end
  _SetState( tostring( name ), tostring( v ) )
end

function RegisterHotkey( key, command )
  if key and command then _RegisterHotkey( key, command ) end
end
)LUA";

}  // namespace

// The view points into a static literal, so it stays valid for the whole run. Its size does not
// count the terminating zero, and callers pass data and size together.
std::string_view GetWindowLibrarySource() { return kWindowLibraryLua; }
