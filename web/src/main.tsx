import { render } from 'preact';
import { App } from './app/App';
import './views';
import './styles/app.css';
import { registerServiceWorker } from './app/serviceWorker';

render(<App />, document.getElementById('app')!);
registerServiceWorker();
