// Every view of the app, in one list: each import registers its view with the frame.
import './report/ReportView';
import './timer/TimerView';
