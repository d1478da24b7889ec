// The key's property inspector: offers Lumetra's scenes, hotkeys or outputs and stores the pick;
// an output key also chooses what a press does and what its title shows.
'use strict';

// The languages the Stream Deck application speaks, each with its file beside the manifest.
const LANGUAGES = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'zh_CN', 'zh_TW'];

// en.json's strings, for when no language file can be read at all (a page opened from a copy
// without them, or a web view that refuses to read local files). en.json remains the source.
const BUILT_IN_ENGLISH = {
  PageTitle: 'Lumetra key',
  Waiting: 'Waiting for Lumetra…',
  // What a dial's strip says while Lumetra is closed: the plugin's own word, read by the plugin.
  LumetraClosed: 'Lumetra closed',
  NoHotkeys: 'No hotkeys',
  // A key title's last line while Lumetra is closed, and a key asking for a second press: the
  // plugin's own words, read by the plugin.
  Closed: 'closed',
  PressAgain: 'Press again',
  NotInLumetra: '{name} (not in Lumetra)',
  RunningAsAdmin: 'Lumetra is running as administrator, so Stream Deck cannot reach it. ' +
    'Run Lumetra without administrator rights, or run the Stream Deck application as administrator too.',
  scene: {
    Label: 'Scene', Choose: 'Choose a scene', None: 'Lumetra has no scenes',
    NotRunning: 'Lumetra is not running. Start Lumetra to choose a scene.',
  },
  hotkey: {
    Label: 'Hotkey', Choose: 'Choose a hotkey', None: 'Lumetra has no hotkeys',
    NotRunning: 'Lumetra is not running. Start Lumetra to choose a hotkey.',
  },
  output: {
    Label: 'Output', Choose: 'Choose an output', None: 'Lumetra has no outputs',
    NotRunning: 'Lumetra is not running. Start Lumetra to choose an output.',
  },
  item: {
    Label: 'Item', Choose: 'Choose an item', None: 'Lumetra has no items',
    NotRunning: 'Lumetra is not running. Start Lumetra to choose from its list.',
  },
  OutputMode: { Label: 'When pressed', toggle: 'Turn on or off', on: 'Turn on', off: 'Turn off' },
  ConfirmOff: 'Press twice to turn off',
  ShowTime: 'Show time on air',
};

// What a press of an output key does; the first is what a key without the setting does.
const OUTPUT_MODES = ['toggle', 'on', 'off'];

// The last part of the action identifier names the kind of key.
function kindOf(action) {
  const kind = String(action).split('.').pop();
  return ['scene', 'hotkey', 'output'].includes(kind) ? kind : 'item';
}

// The file for the application's language: the exact one, else the language without its
// region ("de-AT" reads de.json), else English.
function languageFileOf(language) {
  const code = String(language || '').replace('-', '_');
  if (LANGUAGES.includes(code)) return code;
  const base = code.split('_')[0];
  return LANGUAGES.includes(base) ? base : 'en';
}

// A language file's Localization object, or null when it cannot be read. XMLHttpRequest, as
// fetch does not read file: pages' neighbours, and the application shows this page from its folder.
function readLocalization(url) {
  return new Promise((resolve) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.timeout = 3000;
    request.onload = () => {
      try {
        const ok = request.status === 0 || (request.status >= 200 && request.status < 300);
        const strings = ok ? JSON.parse(request.responseText).Localization : null;
        resolve(strings && typeof strings === 'object' ? strings : null);
      } catch {
        resolve(null);
      }
    };
    request.onerror = request.ontimeout = () => resolve(null);
    request.send();
  });
}

// Looks a string up in the chosen language, then in English, then in the built-in copy.
class Strings {
  constructor(language, tables) {
    this.language = language;
    this.tables = [...tables.filter(Boolean), BUILT_IN_ENGLISH];
  }

  get(...path) {
    for (const table of this.tables) {
      const text = path.reduce((node, key) => (node && typeof node === 'object' ? node[key] : undefined), table);
      if (typeof text === 'string') return text;
    }
    return '';
  }

  // Lumetra's names go in as they are: a replacer function, so "$&" in a name stays literal.
  missing(name) {
    return this.get('NotInLumetra').replace('{name}', () => name);
  }
}

async function loadStrings(language) {
  const file = languageFileOf(language);
  const [english, chosen] = await Promise.all([
    readLocalization('../en.json'),
    file === 'en' ? null : readLocalization(`../${file}.json`),
  ]);
  return new Strings(chosen ? file : 'en', [chosen, english]);
}

// The dropdown's entries: Lumetra's names in Lumetra's order (none before the list arrives),
// and the key's current choice in front when the list lacks it, so the inspector never hides
// what the key does. It is marked missing only once Lumetra's list says so.
function dropdownEntries(names, current) {
  const listed = (names || []).filter((name) => typeof name === 'string');
  const entries = listed.map((name) => ({ name, missing: false }));
  if (current !== '' && !listed.includes(current)) {
    entries.unshift({ name: current, missing: names !== null });
  }
  return entries;
}

function objectNameOf(settings) {
  const name = settings && settings.lm_object_name;
  return typeof name === 'string' ? name : '';
}

function settingsObject(settings) {
  return settings !== null && typeof settings === 'object' && !Array.isArray(settings) ? settings : {};
}

// An output key's options as the controls show them: anything unknown or missing is the default.
function outputOptionsOf(settings) {
  return {
    mode: OUTPUT_MODES.includes(settings.lm_output_mode) ? settings.lm_output_mode : OUTPUT_MODES[0],
    confirmOff: settings.lm_confirm_off === true,
    showTime: settings.lm_show_time === true,
  };
}

class Inspector {
  // `store` gets the key's whole settings after each change the user makes.
  constructor(document, action, strings, store) {
    this.kind = kindOf(action);
    this.strings = strings;
    this.select = document.getElementById('object');
    this.notice = document.getElementById('notice');
    this.document = document;
    this.store = store;
    this.settings = {};
    this.current = '';
    this.names = null; // null until Lumetra's list arrives
    this.rendered = '';
    document.documentElement.lang = strings.language.replace('_', '-');
    document.title = strings.get('PageTitle');
    document.getElementById('object-label').textContent = strings.get(this.kind, 'Label');
    this.select.addEventListener('change', () => this.pick(this.select.value));
    if (this.kind === 'output') this.offerOutputOptions();
  }

  offerOutputOptions() {
    const element = (id) => this.document.getElementById(id);
    this.mode = element('output-mode');
    this.confirmOff = element('confirm-off');
    this.showTime = element('show-time');
    element('output-mode-label').textContent = this.strings.get('OutputMode', 'Label');
    for (const option of this.mode.options) option.textContent = this.strings.get('OutputMode', option.value);
    element('confirm-off-label').textContent = this.strings.get('ConfirmOff');
    element('show-time-label').textContent = this.strings.get('ShowTime');
    this.mode.addEventListener('change', () => this.change({ lm_output_mode: this.mode.value }));
    this.confirmOff.addEventListener('change', () => this.change({ lm_confirm_off: this.confirmOff.checked }));
    this.showTime.addEventListener('change', () => this.change({ lm_show_time: this.showTime.checked }));
    element('output-options').hidden = false;
  }

  // The key's settings as the application holds them: at connect and with each didReceiveSettings.
  showSettings(settings) {
    this.settings = settingsObject(settings);
    if (this.mode) {
      const options = outputOptionsOf(this.settings);
      this.mode.value = options.mode;
      this.confirmOff.checked = options.confirmOff;
      this.showTime.checked = options.showTime;
    }
    this.showChoice(objectNameOf(this.settings));
  }

  showChoice(name) {
    this.current = name;
    this.render();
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
      this.render();
    } else if (message.payload.app_not_running === true) {
      this.showNotice(this.strings.get(this.kind, 'NotRunning'));
    } else if (message.payload.app_running_as_admin === true) {
      // Windows keeps a program from sending messages to one running with higher rights.
      this.showNotice(this.strings.get('RunningAsAdmin'));
    }
  }

  // Until the next list arrives the dropdown is disabled and the notice says why.
  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = false;
    this.select.disabled = true;
  }

  pick(name) {
    this.current = name;
    this.change({ lm_object_name: name });
    this.render();
  }

  // Rebuilds the options only when they change: the list arrives every two seconds and
  // rebuilding would disturb a user who is choosing. Settings may still move the choice between
  // options that stay.
  render() {
    const entries = dropdownEntries(this.names, this.current);
    const placeholder = this.current === '' ? this.placeholderText() : null;
    const wanted = JSON.stringify([entries, placeholder]);
    this.select.disabled = this.names === null || !this.notice.hidden;
    if (wanted === this.rendered) {
      if (this.select.value !== this.current) this.select.value = this.current;
      return;
    }
    this.rendered = wanted;
    const options = entries.map(({ name, missing }) => {
      const option = this.document.createElement('option');
      option.value = name;
      option.textContent = missing ? this.strings.missing(name) : name;
      return option;
    });
    if (placeholder !== null) {
      const option = this.document.createElement('option');
      option.value = '';
      option.disabled = true;
      option.textContent = placeholder;
      options.unshift(option);
    }
    this.select.replaceChildren(...options);
    this.select.value = this.current;
  }

  placeholderText() {
    if (this.names === null) return this.strings.get('Waiting');
    return this.strings.get(this.kind, this.names.length === 0 ? 'None' : 'Choose');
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
