// The page's words: the language file of the application's language, English for what it lacks.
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
  // The plugin's own words on keys, read by the plugin: a key title's last line while Lumetra is
  // closed, a key asking for a second press, a show-only output key's answer to a press, and a
  // previous-scene key that has no scene to go back to yet.
  Closed: 'closed',
  PressAgain: 'Press again',
  ShowOnly: 'Show only',
  NoPreviousScene: 'No previous scene',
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
  previousscene: {
    About: 'A press switches Lumetra back to the scene that was on air before the current one; ' +
      'press again to return. The key shows the scene it switches to. There is nothing to set.',
  },
  scenecycle: {
    Label: 'Scenes', Choose: 'Add a scene', None: 'Lumetra has no scenes', AllAdded: 'Every scene is in the list',
    NotRunning: 'Lumetra is not running. Start Lumetra to add its scenes.',
    Empty: 'Add the scenes a press steps through, in order.',
    Add: 'Add', MoveUp: 'Move up', MoveDown: 'Move down', Remove: 'Remove',
  },
  OutputMode: { Label: 'When pressed', toggle: 'Turn on or off', on: 'Turn on', off: 'Turn off', none: 'Show only' },
  ConfirmOff: 'Press twice to turn off',
  ConfirmOffUnused: 'Only when a press can turn the output off.',
  ShowTime: 'Show time on air',
};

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
