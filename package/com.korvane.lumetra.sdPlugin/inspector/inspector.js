// The key's property inspector: offers Lumetra's scenes, hotkeys or outputs and reports the pick.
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
};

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

class Inspector {
  constructor(document, action, strings, sendPick) {
    this.kind = kindOf(action);
    this.strings = strings;
    this.select = document.getElementById('object');
    this.notice = document.getElementById('notice');
    this.document = document;
    this.sendPick = sendPick;
    this.current = '';
    this.names = null; // null until Lumetra's list arrives
    this.rendered = '';
    document.documentElement.lang = strings.language.replace('_', '-');
    document.title = strings.get('PageTitle');
    document.getElementById('object-label').textContent = strings.get(this.kind, 'Label');
    this.select.addEventListener('change', () => this.pick(this.select.value));
  }

  showChoice(name) {
    this.current = name;
    this.render();
  }

  receive(message) {
    if (message.event === 'didReceiveSettings') {
      this.showChoice(objectNameOf(message.payload && message.payload.settings));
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
    this.sendPick(name);
    this.render();
  }

  // Rebuilds the options only when they change: the list arrives every two seconds and
  // rebuilding would disturb a user who is choosing.
  render() {
    const entries = dropdownEntries(this.names, this.current);
    const placeholder = this.current === '' ? this.placeholderText() : null;
    const wanted = JSON.stringify([entries, placeholder]);
    this.select.disabled = this.names === null || !this.notice.hidden;
    if (wanted === this.rendered) return;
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
async function connectElgatoStreamDeckSocket(port, uuid, registerEvent, info, actionInfo) {
  const key = parsed(actionInfo);
  const strings = await loadStrings(languageOf(info));
  const socket = new WebSocket(`ws://127.0.0.1:${port}`);
  const inspector = new Inspector(document, key.action, strings, (name) => {
    socket.send(JSON.stringify({
      event: 'sendToPlugin', action: key.action, context: uuid, payload: { lm_object_name: name },
    }));
  });
  inspector.showChoice(objectNameOf(key.payload && key.payload.settings));
  socket.addEventListener('open', () => socket.send(JSON.stringify({ event: registerEvent, uuid })));
  socket.addEventListener('message', (message) => inspector.receive(JSON.parse(message.data)));
}
