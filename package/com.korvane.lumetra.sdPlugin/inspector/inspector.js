// The key's property inspector: offers Lumetra's scenes, hotkeys or outputs and reports the pick.
'use strict';

// The last part of the action identifier names the kind of key.
const KIND_NOUNS = { scene: 'scene', hotkey: 'hotkey', output: 'output' };

function kindNoun(action) {
  return KIND_NOUNS[String(action).split('.').pop()] || 'object';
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
  constructor(document, action, sendPick) {
    this.noun = kindNoun(action);
    this.select = document.getElementById('object');
    this.notice = document.getElementById('notice');
    this.document = document;
    this.sendPick = sendPick;
    this.current = '';
    this.names = null; // null until Lumetra's list arrives
    this.rendered = '';
    const label = document.getElementById('object-label');
    label.textContent = this.noun.charAt(0).toUpperCase() + this.noun.slice(1);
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
      this.showNotice(`Lumetra is not running. Start Lumetra to choose a ${this.noun}.`);
    } else if (message.payload.app_running_as_admin === true) {
      // Windows keeps a program from sending messages to one running with higher rights.
      this.showNotice('Lumetra is running as administrator, so Stream Deck cannot reach it. ' +
        'Run Lumetra without administrator rights, or run the Stream Deck application as administrator too.');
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
      option.textContent = missing ? `${name} (not in Lumetra)` : name;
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
    if (this.names === null) return 'Waiting for Lumetra…';
    return this.names.length === 0 ? `Lumetra has no ${this.noun}s` : `Choose a ${this.noun}`;
  }
}

// Called by the Stream Deck application once the page has loaded.
function connectElgatoStreamDeckSocket(port, uuid, registerEvent, info, actionInfo) {
  const key = typeof actionInfo === 'string' ? JSON.parse(actionInfo) : actionInfo;
  const socket = new WebSocket(`ws://127.0.0.1:${port}`);
  const inspector = new Inspector(document, key.action, (name) => {
    socket.send(JSON.stringify({
      event: 'sendToPlugin', action: key.action, context: uuid, payload: { lm_object_name: name },
    }));
  });
  inspector.showChoice(objectNameOf(key.payload && key.payload.settings));
  socket.addEventListener('open', () => socket.send(JSON.stringify({ event: registerEvent, uuid })));
  socket.addEventListener('message', (message) => inspector.receive(JSON.parse(message.data)));
}
