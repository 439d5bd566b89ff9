import { render } from 'preact';
import { App } from './app/App';
import { loadBridge } from './core/bridge';
import './views';
import './styles/app.css';
import { registerServiceWorker } from './app/serviceWorker';

render(<App />, document.getElementById('app')!);
registerServiceWorker(() => loadBridge().then((bridge) => bridge.appWords()));
