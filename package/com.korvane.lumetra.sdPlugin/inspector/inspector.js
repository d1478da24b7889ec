// The key's property inspector: offers Lumetra's scenes, hotkeys or outputs and stores the pick;
// an output key also chooses what a press does and what its title shows, a scene cycle builds
// its list of scenes, and a previous-scene key, which has no settings, says what it does.
'use strict';

// The last part of the action identifier names the kind of key.
function kindOf(action) {
  const kind = String(action).split('.').pop();
  return ['scene', 'hotkey', 'output', 'previousscene', 'scenecycle'].includes(kind) ? kind : 'item';
}

function settingsObject(settings) {
  return settings !== null && typeof settings === 'object' && !Array.isArray(settings) ? settings : {};
}

// The controls of a kind's page, each shown by its constructor. Each has showSettings(settings),
// and those that use Lumetra's list offer(names, blocked).
function controlsOf(kind, document, strings, change) {
  if (kind === 'previousscene') return [];
  if (kind === 'scenecycle') return [new SceneList(document, strings, change)];
  const choice = new ObjectChoice(document, kind, strings, change);
  return kind === 'output' ? [choice, new OutputOptions(document, strings, change)] : [choice];
}

class Inspector {
  // `store` gets the key's whole settings after each change the user makes.
  constructor(document, action, strings, store) {
    this.kind = kindOf(action);
    this.strings = strings;
    this.store = store;
    this.settings = {};
    this.names = null; // null until Lumetra's list arrives
    this.notice = document.getElementById('notice');
    document.documentElement.lang = strings.language.replace('_', '-');
    document.title = strings.get('PageTitle');
    this.controls = controlsOf(this.kind, document, strings, (changes) => this.change(changes));
    // The plugin sends a previous-scene key's page no list: it says what the key does at once.
    if (this.kind === 'previousscene') {
      const about = document.getElementById('about');
      about.textContent = strings.get('previousscene', 'About');
      about.hidden = false;
    }
  }

  // The key's settings as the application holds them: at connect and with each didReceiveSettings.
  showSettings(settings) {
    this.settings = settingsObject(settings);
    for (const control of this.controls) control.showSettings(this.settings);
  }

  // Members the page does not know stay as they are: the settings are stored whole.
  change(changes) {
    this.settings = { ...this.settings, ...changes };
    this.store(this.settings);
  }

  receive(message) {
    if (message.event === 'didReceiveSettings') {
      this.showSettings(message.payload && message.payload.settings);
      return;
    }
    if (message.event !== 'sendToPropertyInspector' || !message.payload) return;
    if (Array.isArray(message.payload.options)) {
      this.names = message.payload.options;
      this.notice.hidden = true;
      this.offer();
    } else if (message.payload.app_not_running === true) {
      this.showNotice(this.strings.get(this.kind, 'NotRunning'));
    } else if (message.payload.app_running_as_admin === true) {
      // Windows keeps a program from sending messages to one running with higher rights.
      this.showNotice(this.strings.get('RunningAsAdmin'));
    }
  }

  // Until the next list arrives the controls that need it are disabled and the notice says why.
  showNotice(text) {
    if (!this.controls.some((control) => control.offer)) return;
    this.notice.textContent = text;
    this.notice.hidden = false;
    this.offer();
  }

  offer() {
    for (const control of this.controls) if (control.offer) control.offer(this.names, !this.notice.hidden);
  }
}

function parsed(text) {
  return typeof text === 'string' ? JSON.parse(text) : text;
}

// The application's language from its registration info; a faulty info means English.
function languageOf(info) {
  try {
    const application = parsed(info).application;
    return typeof application.language === 'string' ? application.language : 'en';
  } catch {
    return 'en';
  }
}

// Called by the Stream Deck application once the page has loaded. The page registers once its
// strings are in, so that nothing shows in English first; the plugin sends its list on registration.
// Settings go to the application, which keeps them and tells the plugin, and to the plugin itself,
// which binds the key to the name at once.
async function connectElgatoStreamDeckSocket(port, uuid, registerEvent, info, actionInfo) {
  const key = parsed(actionInfo);
  const strings = await loadStrings(languageOf(info));
  const socket = new WebSocket(`ws://127.0.0.1:${port}`);
  const inspector = new Inspector(document, key.action, strings, (settings) => {
    socket.send(JSON.stringify({ event: 'setSettings', context: uuid, payload: settings }));
    socket.send(JSON.stringify({ event: 'sendToPlugin', action: key.action, context: uuid, payload: settings }));
  });
  inspector.showSettings(key.payload && key.payload.settings);
  socket.addEventListener('open', () => socket.send(JSON.stringify({ event: registerEvent, uuid })));
  socket.addEventListener('message', (message) => inspector.receive(JSON.parse(message.data)));
}
